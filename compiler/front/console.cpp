#include "front/console.h"

#include <cstdio>
#include <cstring>

namespace {

ConsoleSink console_sink;

// Console bytes not yet handed to the sink: the progress display writes a
// few bytes for every source line, too little for a call each.
char pending[4096];
size_t pending_size = 0;

void hand_to_sink(std::string_view bytes) {
  if (console_sink) {
    console_sink(bytes);
  } else {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
}

void hand_pending_to_sink() {
  if (pending_size > 0) hand_to_sink(std::string_view(pending, pending_size));
  pending_size = 0;
}

}  // namespace

void console_write_raw(std::string_view bytes) {
  if (pending_size + bytes.size() > sizeof pending) {
    hand_pending_to_sink();
    if (bytes.size() > sizeof pending) {
      hand_to_sink(bytes);
      return;
    }
  }
  std::memcpy(pending + pending_size, bytes.data(), bytes.size());
  pending_size += bytes.size();
}

void console_write_text(std::string_view utf8) { console_write_raw(encode_cp866(utf8)); }

void console_write_message(Msg id) { console_write_text(message_text(id)); }

void console_flush() {
  hand_pending_to_sink();
  if (!console_sink) std::fflush(stdout);
}

void console_set_sink(ConsoleSink sink) {
  hand_pending_to_sink();
  console_sink = std::move(sink);
}
