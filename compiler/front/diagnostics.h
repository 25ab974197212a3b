// The one way a compilation ends early. fatal_error writes a line end and the
// message to the console, closes the output file and then the source file,
// and ends the run with exit status 2 by throwing CompilerExit, which
// compile() turns into its result. The partial output stays on disk.
#pragma once

#include <string>
#include <string_view>

#include "text/messages.h"

struct CompilerExit {
  int status;
  Msg message;
  std::string subject;  // a name printed in front of the message's text, or ""
};

[[noreturn]] void fatal_error(Msg id);
// The message with `subject` in front of its text (a function's name).
[[noreturn]] void fatal_error_about(std::string_view subject, Msg id);
// Two causes share the text "Внутpенняя ошибка". refuse_without_code is the
// answer to a program that the code generator has no code for (an operator
// on a type without a template, a value of a width or kind that no load or
// store covers): the program is refused, the compiler is sound.
// internal_error is a broken invariant of the compiler itself, which no
// program should reach.
[[noreturn]] void refuse_without_code();
[[noreturn]] void internal_error();
