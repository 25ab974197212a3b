// Implementation of veldrin_runner.h: the tool is told where this build's
// compiler and run tools are through VELDRIN_BUILD, set for the child only.
#include "veldrin_runner.h"

namespace bench_test {

ProgramRun run_veldrin(const std::string& source, const std::filesystem::path& dir,
                       const std::vector<std::string>& options) {
  std::vector<std::string> args = {"/usr/bin/env", std::string("VELDRIN_BUILD=") + VELDRIN_BUILD_DIR, VELDRIN_RUN};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(source);
  return run_program(args, dir);
}

}  // namespace bench_test
