// The state of the console (front/console.h): where its bytes go and those
// not handed over yet. One lives in each Compilation.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

using ConsoleSink = std::function<void(std::string_view bytes)>;

// Bytes gathered before they are handed to the sink.
constexpr size_t CONSOLE_PENDING_BYTES = 4096;
// A short text is stored into the pending bytes with one fixed-size move of
// this many bytes (front/console.h, console_write_padded).
constexpr size_t CONSOLE_PADDED_BYTES = 48;

struct ConsoleState {
  ConsoleSink sink;  // empty: standard output
  // Bytes not yet handed to the sink: the progress display writes a few
  // bytes for every source line, too little for a call each. The slack
  // past CONSOLE_PENDING_BYTES takes a padded text's whole move.
  char pending[CONSOLE_PENDING_BYTES + CONSOLE_PADDED_BYTES];
  size_t pending_size = 0;
};
