#include "front/console.h"

#include <cstdio>
#include <cstring>

namespace {

std::string* capture_sink = nullptr;

// Console bytes not yet handed to standard output: the progress display
// writes a few bytes for every source line, too little for a call each.
char pending[4096];
size_t pending_size = 0;

void hand_pending_to_stdout() {
  if (pending_size > 0) std::fwrite(pending, 1, pending_size, stdout);
  pending_size = 0;
}

}  // namespace

void console_write_raw(std::string_view bytes) {
  if (capture_sink) {
    capture_sink->append(bytes);
    return;
  }
  if (pending_size + bytes.size() > sizeof pending) {
    hand_pending_to_stdout();
    if (bytes.size() > sizeof pending) {
      std::fwrite(bytes.data(), 1, bytes.size(), stdout);
      return;
    }
  }
  std::memcpy(pending + pending_size, bytes.data(), bytes.size());
  pending_size += bytes.size();
}

void console_write_text(std::string_view utf8) { console_write_raw(encode_cp866(utf8)); }

void console_write_message(Msg id) { console_write_text(message_text(id)); }

void console_flush() {
  if (capture_sink) return;
  hand_pending_to_stdout();
  std::fflush(stdout);
}

void console_capture(std::string* sink) {
  hand_pending_to_stdout();
  capture_sink = sink;
}
