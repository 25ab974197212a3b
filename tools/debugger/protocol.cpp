/*
 * Reads and writes framed messages over file descriptors. The reader collects bytes in a buffer
 * and moves a start offset past each line and body it hands out, so bytes read ahead stay for the
 * next call. The writer numbers, frames and sends each message under one lock.
 */
#include "debugger/protocol.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace debugger {

bool MessageReader::fill() {
  // The buffer is emptied only when wholly consumed; unread bytes keep their offset.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(got));
    return true;
  }
}

std::optional<std::string> MessageReader::header_line() {
  for (;;) {
    size_t end = buffer_.find("\r\n", start_);
    if (end != std::string::npos) {
      std::string line = buffer_.substr(start_, end - start_);
      start_ = end + 2;
      return line;
    }
    if (buffer_.size() - start_ > 4096) return std::nullopt;  // no header is that long
    if (!fill()) return std::nullopt;
  }
}

std::optional<std::string> MessageReader::next_body() {
  std::optional<size_t> length;
  for (;;) {
    std::optional<std::string> line = header_line();
    if (!line) return std::nullopt;
    if (line->empty()) {
      if (length) break;
      continue;  // a stray blank line before a header
    }
    const std::string name = "Content-Length:";
    if (line->compare(0, name.size(), name) == 0) {
      char* end = nullptr;
      unsigned long long value = std::strtoull(line->c_str() + name.size(), &end, 10);
      // Without a digit after the name, strtoull leaves end where it began; -1 wraps to a huge
      // value and fails the size test.
      if (end == line->c_str() + name.size() || value > MAX_MESSAGE_SIZE) return std::nullopt;
      length = static_cast<size_t>(value);
    }
  }
  while (buffer_.size() - start_ < *length)
    if (!fill()) return std::nullopt;
  std::string body = buffer_.substr(start_, *length);
  start_ += *length;
  return body;
}

void MessageWriter::send(Json message) {
  // Held until the last byte is written, so messages from two threads neither interleave nor leave
  // out of number order.
  std::lock_guard<std::mutex> lock(mutex_);
  message["seq"] = seq_++;
  // Invalid UTF-8 is replaced instead of throwing, and the length is taken from the resulting
  // bytes.
  std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string text = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = ::write(fd_, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;  // the client is gone; nothing to tell it
    done += static_cast<size_t>(wrote);
  }
}

}  // namespace debugger
