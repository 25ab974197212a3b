// Console output of the compiler: messages and the progress display.
// Message texts are UTF-8 in the source and leave here as CP866 bytes; raw
// bytes (file names, line numbers) pass unchanged. On this platform a line end
// on the console is one LF byte. The bytes are gathered in a small buffer of
// the compilation and handed to the sink that compile() sets, at the latest at
// console_flush, which every way out of the compiler calls; without a sink
// they go to standard output.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "compilation.h"
#include "front/console_state.h"

#include "text/cp866.h"
#include "text/messages.h"

void console_write_raw(std::string_view bytes);

// The first `length` bytes of `text`, which is CONSOLE_PADDED_BYTES long,
// as console_write_raw writes them: the bytes are gathered by one move of
// the whole text, with no test of its length.
inline void console_write_padded(const char* text, size_t length) {
  ConsoleState& state = console();
  if (state.pending_size + length > CONSOLE_PENDING_BYTES) [[unlikely]] {
    console_write_raw(std::string_view(text, length));
    return;
  }
  std::memcpy(state.pending + state.pending_size, text, CONSOLE_PADDED_BYTES);
  state.pending_size += length;
}
void console_write_message(Msg id);
void console_write_text(std::string_view utf8);
void console_flush();

// Sends console output to `sink` from now on (an empty one: standard output).
void console_set_sink(ConsoleSink sink);
