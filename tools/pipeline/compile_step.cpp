/*
 * Checks what would stop a build before it begins, then copies the source, compiles the copy and
 * closes the display. The compiler runs with the work directory as the current one, and its
 * console goes to the display piece by piece. The status returned is the compiler's own unless a
 * step before it failed.
 */
#include "pipeline/compile_step.h"

#include <errno.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/whole_files.h"
#include "compile.h"
#include "pipeline/in_directory.h"
#include "pipeline/tool_status.h"

namespace {

// A source that is not there is left for the compiler to report, as it would.
bool copy_source(const SourceFiles& files, const std::string& work) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(files.source_path, error)) return true;
  // Only the last component is kept: "src/PROG.C" is copied to PROG.C directly in the work
  // directory.
  std::filesystem::path copy = std::filesystem::path(work) / std::filesystem::path(files.source_path).filename();
  if (std::filesystem::copy_file(files.source_path, copy, error)) return true;
  std::fprintf(stderr, "%s: cannot copy %s: %s\n", program_invocation_short_name, files.source_path.c_str(),
               error.message().c_str());
  return false;
}

}  // namespace

int refusal_before_compiling(const std::string& argument, const SourceFiles& files, const WorkDirectory& work) {
  // An ambiguous name is reported first, even when the work directory is missing too.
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

int compile_in_work_directory(const std::string& work, const SourceFiles& files, ConsoleDisplay& display,
                              CompileObserver* observer) {
  if (!copy_source(files, work)) return STATUS_FILE_FAILURE;
  CompileInput input;
  input.name = files.base_argument;
  input.observer = observer;
  // The callback holds `display` by reference and is called while compile runs.
  input.console = [&](std::string_view piece) { display.show(piece); };
  CompileResult result;
  {
    // The inner block ends the life of `in_work` before the source is read below by source_path,
    // which may be relative to the starting directory.
    InDirectory in_work(work);
    if (!in_work.entered()) {
      std::fprintf(stderr, "%s: cannot enter %s: %s\n", program_invocation_short_name, work.c_str(),
                   std::strerror(errno));
      return STATUS_TOOL_FAILURE;
    }
    result = compile(input);
  }
  CompiledSource source{"", files.source_path, files.looked_for, result.column};
  // The result is not tested: an unreadable source still gets its display finished and the
  // compiler's status returned.
  read_whole_file(files.source_path, source.text);
  display.finish(result.status, source);
  return result.status;
}
