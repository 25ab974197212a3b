// The answer of the last call into the engine, in one place: named byte
// strings that the JavaScript side reads through the accessors below. Every
// entry point clears it first and then adds its fields, so nothing of an
// earlier call is left; numbers are written in decimal. The caller copies
// what it needs before its next call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void clear_results();
void add_result(std::string_view name, std::string_view bytes);
void add_result_number(std::string_view name, int64_t value);

// While one lives, every field added has `prefix` before its name, so that
// an entry answering for several steps (a build: its compile and assemble)
// keeps each step's fields apart, under the names its own entry gives them.
class ResultPrefix {
 public:
  explicit ResultPrefix(std::string prefix);
  ~ResultPrefix();
  ResultPrefix(const ResultPrefix&) = delete;
  ResultPrefix& operator=(const ResultPrefix&) = delete;

 private:
  std::string outer_;
};

extern "C" {
int engine_result_count();
const char* engine_result_name(int index);  // NUL-terminated
const char* engine_result_data(int index);
int engine_result_size(int index);
}
