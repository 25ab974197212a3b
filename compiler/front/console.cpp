/*
 * Gathers output in the compilation's pending buffer and passes it on in order when the next piece
 * does not fit, on a flush or when the sink changes.
 */
#include "front/console.h"

#include "compilation.h"
#include <cstdio>
#include <cstring>

namespace {

void hand_to_sink(std::string_view bytes) {
  if (console().sink) {
    console().sink(bytes);
  } else {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
}

void hand_pending_to_sink() {
  ConsoleState& state = console();
  if (state.pending_size > 0) hand_to_sink(std::string_view(state.pending, state.pending_size));
  state.pending_size = 0;
}

}  // namespace

void console_write_raw(std::string_view bytes) {
  ConsoleState& state = console();
  // With 4000 bytes pending, 200 more exceed 4096: the 4000 go out first, then the 200 are
  // gathered. A piece above 4096 bypasses the buffer.
  if (state.pending_size + bytes.size() > CONSOLE_PENDING_BYTES) {
    hand_pending_to_sink();
    if (bytes.size() > CONSOLE_PENDING_BYTES) {
      hand_to_sink(bytes);
      return;
    }
  }
  std::memcpy(state.pending + state.pending_size, bytes.data(), bytes.size());
  state.pending_size += bytes.size();
}

void console_write_text(std::string_view utf8) { console_write_raw(encode_cp866(utf8)); }

void console_write_message(Msg id) { console_write_text(message_text(id)); }

void console_flush() {
  hand_pending_to_sink();
  if (!console().sink) std::fflush(stdout);
}

void console_set_sink(ConsoleSink sink) {
  // Bytes gathered so far belong to the earlier sink, so they leave before it is replaced.
  hand_pending_to_sink();
  console().sink = std::move(sink);
}
