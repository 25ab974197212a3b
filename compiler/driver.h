// The compiler's entry: the command line, the two files, the head of the
// output, the top-level declarations, the main program and the tail. Every
// run starts from the same initial state, so the compiler can be run more
// than once in one process; the result is the exit status (0 compiled, 1 a
// command-line or file error, 2 a compilation error).
#pragma once

int run_compiler(int argc, const char* const* argv);
