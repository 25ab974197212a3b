// Runs the compiler inside this process on a source given as bytes, for the
// fuzz targets: the bytes go to SOURCE.VLD in a scratch directory kept for
// the life of the process, compile() runs there on the name "SOURCE", and the console, the exit status and SOURCE.ASM (if written)
// come back. The working directory is the caller's again afterwards.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

struct CompileRun {
  int status = -1;
  std::string console;
  bool has_output = false;
  std::string output;  // SOURCE.ASM, when written
};

CompileRun compile_in_process(std::string_view source);

}  // namespace test_support
