// libFuzzer target: any bytes as a source. Each input is compiled twice in a
// row in this process; both runs must give the same status, console and
// output, leave no file open, end with status 0 or 2 and a well-formed
// console, and a status of 0 must come with a well-formed output file. Then a
// probe source that stands exactly at the nesting bounds (255 nested "if"s
// around a 255-level expression) must compile as it did in the fresh process:
// a bound that an earlier run has moved, or any other state that survives a
// run, shows up there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compiler_checks.h"
#include "in_process_compile.h"
#include "process.h"

namespace {

[[noreturn]] void report(const std::string& what, const test_support::CompileRun& outcome) {
  std::fprintf(stderr, "veldrin fuzz finding: %s (status %d)\n", what.c_str(), outcome.status);
  std::fprintf(stderr, "console: %s\n", outcome.console.c_str());
  std::abort();
}

std::string probe_source() {
  const int depth = 255;
  std::string source = "word x;\nbegin\n";
  for (int k = 0; k < depth; ++k) source += "if TRUE then\n";
  source += "x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + ";\n";
  for (int k = 0; k < depth; ++k) source += "end\n";
  return source + "end\n";
}

void check_probe() {
  static const std::string source = probe_source();
  static const test_support::CompileRun fresh = test_support::compile_in_process(source);
  if (fresh.status != 0) report("the probe does not compile in a fresh process", fresh);
  const test_support::CompileRun again = test_support::compile_in_process(source);
  if (again.status != fresh.status || again.console != fresh.console || again.output != fresh.output) {
    report("the probe compiles differently after this input: state survived the run", again);
  }
}

void check_run(std::string_view source, const test_support::CompileRun& outcome) {
  if (std::string problem = check_console(outcome.console, outcome.status); !problem.empty()) report(problem, outcome);
  if (outcome.status != 0) return;
  if (!outcome.has_output) report("no output after a compilation", outcome);
  const bool own_lines_only = source.find("asm") == std::string_view::npos;
  if (std::string problem = check_output(outcome.output, own_lines_only); !problem.empty()) report(problem, outcome);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  check_probe();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const int descriptors = test_support::open_descriptor_count();
  const test_support::CompileRun first = test_support::compile_in_process(source);
  if (test_support::open_descriptor_count() != descriptors) report("a file was left open", first);
  check_run(source, first);
  const test_support::CompileRun second = test_support::compile_in_process(source);
  if (second.status != first.status || second.console != first.console || second.output != first.output) {
    report("a second run of the same source gave another result", second);
  }
  check_probe();
  return 0;
}
