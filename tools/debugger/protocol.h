// The framing of the debug protocol: each message a header
// "Content-Length: N" (other header lines are allowed and skipped), a blank
// line, then N bytes of JSON. Reading and writing are over file
// descriptors; writing is thread-safe, since events come from the thread
// that runs the program while responses come from the one that reads.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace debugger {

using Json = nlohmann::json;

// Messages larger than this are refused rather than read into memory.
constexpr size_t MAX_MESSAGE_SIZE = 16 * 1024 * 1024;

class MessageReader {
 public:
  explicit MessageReader(int fd) : fd_(fd) {}
  // The next message's body; none at the end of the input or when the
  // framing is broken beyond recovery (no length, a length too large).
  std::optional<std::string> next_body();

 private:
  bool fill();
  std::optional<std::string> header_line();

  int fd_;
  std::string buffer_;
  size_t start_ = 0;
};

class MessageWriter {
 public:
  explicit MessageWriter(int fd) : fd_(fd) {}
  // Writes `message` framed, with the next sequence number set as "seq".
  void send(Json message);

 private:
  int fd_;
  std::mutex mutex_;
  int seq_ = 1;
};

}  // namespace debugger
