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

// Cyrillic code point (U+0400..U+045F) to CP866, 0 where the page has none.
unsigned char cp866_of_cyrillic(unsigned code_point) {
  if (code_point >= 0x410 && code_point <= 0x43F) return static_cast<unsigned char>(0x80 + (code_point - 0x410));
  if (code_point >= 0x440 && code_point <= 0x44F) return static_cast<unsigned char>(0xE0 + (code_point - 0x440));
  if (code_point == 0x401) return 0xF0;
  if (code_point == 0x451) return 0xF1;
  return 0;
}

}  // namespace

std::string encode_cp866(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    unsigned code_point = 0;
    size_t length = 1;
    if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      code_point = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      length = 2;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
    }
    unsigned char mapped = cp866_of_cyrillic(code_point);
    out.push_back(static_cast<char>(mapped ? mapped : '?'));
    i += length;
  }
  return out;
}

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
