/*
 * Hands the source to compile() through files in one scratch directory that all calls share. The
 * working directory belongs to the whole process, so calls must not overlap, nor may other threads
 * rely on relative paths meanwhile.
 */
#include "in_process_compile.h"

#include <filesystem>

#include "files.h"
#include "compile.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace test_support {

namespace {

// Changes into a directory for the lifetime of the object.
class WorkingDirectory {
 public:
  // The old directory is saved before the change, and the destructor restores it even when
  // compile() throws.
  explicit WorkingDirectory(const fs::path& directory) : previous_(fs::current_path()) {
    fs::current_path(directory);
  }
  ~WorkingDirectory() { fs::current_path(previous_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  fs::path previous_;
};

}  // namespace

CompileRun compile_in_process(std::string_view source) {
  static const ScratchDir directory;
  const fs::path output_path = directory.path() / "SOURCE.ASM";
  // Without this, a compilation that writes nothing would be credited with the previous call's
  // output.
  fs::remove(output_path);
  write_file(directory.path() / "SOURCE.VLD", source);

  CompileRun outcome;
  {
    WorkingDirectory inside(directory.path());
    CompileInput input;
    input.name = "SOURCE";
    CompileResult result = compile(input);
    outcome.status = result.status;
    outcome.console = std::move(result.console);
  }
  outcome.has_output = fs::exists(output_path);
  if (outcome.has_output) outcome.output = read_file(output_path);
  return outcome;
}

}  // namespace test_support
