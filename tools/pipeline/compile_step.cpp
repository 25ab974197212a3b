/*
 * Locates the compiler, runs it with its output streamed to the display and passes its exit status
 * on. Failing to find it and failing to start it both print to standard error and give
 * STATUS_TOOL_FAILURE.
 */
#include "pipeline/compile_step.h"

#include <errno.h>

#include <cstdio>

#include "common/whole_files.h"
#include "pipeline/child_process.h"
#include "pipeline/tool_locations.h"
#include "pipeline/tool_status.h"

int compile_with_veldrin(const std::string& argument, const std::string& directory, const SourceFiles& files,
                         ConsoleDisplay& display) {
  std::optional<std::string> veldrin = find_build_tool("veldrin", "compiler");
  if (!veldrin) {
    std::fprintf(stderr, "%s: cannot find veldrin (build the project, or set VELDRIN_BUILD to the build directory)\n",
                 program_invocation_short_name);
    return STATUS_TOOL_FAILURE;
  }
  // Only standard output is captured; the compiler's standard error goes straight to the tool's.
  // The callback can hold the display by reference because run_child delivers all output before it
  // returns.
  ChildRun run = run_child({*veldrin, argument}, directory, ChildOutput::CAPTURED,
                           [&](std::string_view piece) { display.show(piece); });
  if (!run.started) {
    std::fprintf(stderr, "%s: cannot run %s\n", program_invocation_short_name, veldrin->c_str());
    return STATUS_TOOL_FAILURE;
  }
  // Only a readable display explains the message against the source.
  if (display.readable()) {
    std::string source;
    read_whole_file(files.source_path, source);
    display.finish(source, files.source_path);
  }
  return run.status;
}
