#include "driver.h"

#include <cstdio>
#include <string_view>

#include "compile.h"
#include "front/console.h"

int run_compiler(int argc, const char* const* argv) {
  if (argc < 2) {
    console_write_message(Msg::BANNER);
    console_write_message(Msg::BANNER_SECOND);
    console_write_message(Msg::USAGE);
    console_flush();
    return 1;
  }
  CompileInput input;
  input.name = argv[1];
  input.console = [](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); };
  int status = compile(input).status;
  std::fflush(stdout);
  return status;
}
