// The state of the console (front/console.h): where its bytes go and those
// not handed over yet. One lives in each Compilation.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

using ConsoleSink = std::function<void(std::string_view bytes)>;

struct ConsoleState {
  ConsoleSink sink;  // empty: standard output
  // Bytes not yet handed to the sink: the progress display writes a few
  // bytes for every source line, too little for a call each.
  char pending[4096];
  size_t pending_size = 0;
};
