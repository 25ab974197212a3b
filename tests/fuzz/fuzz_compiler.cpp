// libFuzzer target: any bytes as a source. Each input is compiled twice in a
// row in this process; both runs must give the same status, console and
// output (nothing of an earlier run survives into the next), leave no file
// open, end with status 0 or 2 and a well-formed console, and a status of 0
// must come with a well-formed output file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compiler_checks.h"
#include "scratch_compile.h"

namespace {

[[noreturn]] void report(const std::string& what, const CompileOutcome& outcome) {
  std::fprintf(stderr, "veldrin fuzz finding: %s (status %d)\n", what.c_str(), outcome.status);
  std::fprintf(stderr, "console: %s\n", outcome.console.c_str());
  std::abort();
}

void check_run(std::string_view source, const CompileOutcome& outcome) {
  if (std::string problem = check_console(outcome.console, outcome.status); !problem.empty()) report(problem, outcome);
  if (outcome.status != 0) return;
  if (!outcome.has_output) report("no output after a compilation", outcome);
  const bool own_lines_only = source.find("asm") == std::string_view::npos;
  if (std::string problem = check_output(outcome.output, own_lines_only); !problem.empty()) report(problem, outcome);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const int descriptors = open_descriptor_count();
  const CompileOutcome first = compile_in_scratch(source);
  if (open_descriptor_count() != descriptors) report("a file was left open", first);
  check_run(source, first);
  const CompileOutcome second = compile_in_scratch(source);
  if (second.status != first.status || second.console != first.console || second.output != first.output) {
    report("a second run of the same source gave another result", second);
  }
  return 0;
}
