// Runs the compiler in this process on a source given as bytes: the bytes go
// to SOURCE.VLD in a scratch directory of this process, run_compiler runs
// there with the argument "SOURCE", and the console text, the exit status and
// SOURCE.ASM (if written) come back. The working directory is the caller's
// again afterwards.
#pragma once

#include <string>
#include <string_view>

struct CompileOutcome {
  int status = -1;
  std::string console;
  bool has_output = false;
  std::string output;
};

CompileOutcome compile_in_scratch(std::string_view source);

// The number of file descriptors this process has open.
int open_descriptor_count();
