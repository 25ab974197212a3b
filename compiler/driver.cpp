/*
 * Passes the first argument to compile() and ignores further ones; without an argument it prints
 * the usage as CP866 bytes.
 */
#include "driver.h"

#include <cstdio>
#include <string_view>

#include "compile.h"
#include "text/cp866.h"

int run_compiler(int argc, const char* const* argv) {
  if (argc < 2) {
    for (Msg id : {Msg::BANNER, Msg::BANNER_SECOND, Msg::USAGE}) {
      std::string text = encode_cp866(message_text(id));
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
    std::fflush(stdout);
    return 1;
  }
  CompileInput input;
  input.name = argv[1];
  input.console = [](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); };
  int status = compile(input).status;
  // Pushes out what stdio still buffers before the status is returned.
  std::fflush(stdout);
  return status;
}
