#include "pipeline/compile_step.h"

#include <errno.h>

#include <cstdio>
#include <filesystem>

#include "common/whole_files.h"
#include "pipeline/child_process.h"
#include "pipeline/tool_locations.h"
#include "pipeline/tool_status.h"

namespace {

// A source that is not there is left for veldrin to report, as it would.
bool copy_source(const SourceFiles& files, const std::string& work) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(files.source_path, error)) return true;
  std::filesystem::path copy = std::filesystem::path(work) / std::filesystem::path(files.source_path).filename();
  if (std::filesystem::copy_file(files.source_path, copy, error)) return true;
  std::fprintf(stderr, "%s: cannot copy %s: %s\n", program_invocation_short_name, files.source_path.c_str(),
               error.message().c_str());
  return false;
}

}  // namespace

int refusal_before_compiling(const std::string& argument, const SourceFiles& files, const WorkDirectory& work) {
  if (!files.ambiguity.empty()) {
    std::fprintf(stderr, "%s: cannot choose the source %s: %s\n", program_invocation_short_name, argument.c_str(),
                 files.ambiguity.c_str());
    return STATUS_FILE_FAILURE;
  }
  if (work.path().empty()) {
    std::fprintf(stderr, "%s: cannot make a temporary directory\n", program_invocation_short_name);
    return STATUS_TOOL_FAILURE;
  }
  return -1;
}

int compile_in_work_directory(const std::string& work, const SourceFiles& files, ConsoleDisplay& display) {
  std::optional<std::string> veldrin = find_build_tool("veldrin", "compiler");
  if (!veldrin) {
    std::fprintf(stderr, "%s: cannot find veldrin (build the project, or set VELDRIN_BUILD to the build directory)\n",
                 program_invocation_short_name);
    return STATUS_TOOL_FAILURE;
  }
  if (!copy_source(files, work)) return STATUS_FILE_FAILURE;
  ChildRun run = run_child({*veldrin, files.base_argument}, work, ChildOutput::CAPTURED,
                           [&](std::string_view piece) { display.show(piece); });
  if (!run.started) {
    std::fprintf(stderr, "%s: cannot run %s\n", program_invocation_short_name, veldrin->c_str());
    return STATUS_TOOL_FAILURE;
  }
  CompiledSource source{"", files.source_path, files.looked_for};
  read_whole_file(files.source_path, source.text);
  display.finish(run.status, source);
  return run.status;
}
