// The `veldrin` command: its usage without an argument (exit status 1),
// else compile() of the argument with the console on standard output; the
// result is the exit status (0 compiled, 1 a command-line or file error, 2 a
// compilation error).
#pragma once

int run_compiler(int argc, const char* const* argv);
