// The one way a compilation ends early. fatal_error writes a line end and the
// message to the console, closes the output file and then the source file,
// and ends the run with exit status 2 by throwing CompilerExit, which the
// driver turns into its return value. The partial output stays on disk.
#pragma once

#include <string_view>

#include "front/messages.h"

struct CompilerExit {
  int status;
};

[[noreturn]] void fatal_error(Msg id);
// For messages composed at run time (a function name and its message).
[[noreturn]] void fatal_error_text(std::string_view utf8);
// Ends the run with `status` without a message (used by the driver).
[[noreturn]] void exit_compiler(int status);
