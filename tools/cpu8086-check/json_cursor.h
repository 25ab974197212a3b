// A pull reader of JSON text, enough for the capture files and their
// metadata: the caller walks objects and arrays in the order they come,
// reads numbers and strings, and skips what it does not need. Malformed text
// throws JsonError with the offset where reading stopped.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cpu8086_check {

struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : text_(text) {}

  // Objects: begin_object(), then while (next_key(key)) { read the value }.
  void begin_object();
  bool next_key(std::string& key);
  // Arrays: begin_array(), then while (next_item()) { read the item }.
  void begin_array();
  bool next_item();

  int64_t number();
  std::string string();
  void skip_value();
  bool at_end();

 private:
  // Past `close` (false) or, after the first member, past the comma before
  // the next one (true).
  bool next_member(char close);
  char peek();
  void expect(char c);
  [[noreturn]] void fail(const char* what) const;

  std::string_view text_;
  size_t pos_ = 0;
  bool first_ = false;  // the next item or key is the first of its container
};

}  // namespace cpu8086_check
