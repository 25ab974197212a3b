/*
 * Compiles a source held in memory by way of files: it is written to a directory made once per
 * process, the compiler runs there with its console text captured, and the output is read back.
 * The directory's path and the working directory belong to the whole process, so two compiles must
 * not overlap. The descriptor count stands apart and reads Linux's /proc.
 */
#include "scratch_compile.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "front/console.h"
#include "driver.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch_path;

void remove_scratch_directory() {
  std::error_code ignored;
  fs::remove_all(scratch_path, ignored);
}

// Made on first use and removed when the process exits normally.
const fs::path& scratch_directory() {
  // The path is set only after mkdtemp succeeds, so a failed attempt is made again on the next
  // call.
  if (scratch_path.empty()) {
    std::string pattern = (fs::temp_directory_path() / "veldrin-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch directory");
    scratch_path = pattern;
    std::atexit(remove_scratch_directory);
  }
  return scratch_path;
}

void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Changes into a directory for the lifetime of the object.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const fs::path& directory) : previous_(fs::current_path()) {
    fs::current_path(directory);
  }
  // Runs on an exception too, so the caller's directory comes back either way.
  ~WorkingDirectory() { fs::current_path(previous_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  fs::path previous_;
};

}  // namespace

CompileOutcome compile_in_scratch(std::string_view source) {
  const fs::path& directory = scratch_directory();
  const fs::path output_path = directory / "SOURCE.ASM";
  // Output of an earlier compile would otherwise make has_output true for a source that produced
  // none.
  fs::remove(output_path);
  write_bytes(directory / "SOURCE.VLD", source);

  CompileOutcome outcome;
  const char* const argv[] = {"veldrin", "SOURCE", nullptr};
  {
    WorkingDirectory inside(directory);
    console_capture(&outcome.console);
    outcome.status = run_compiler(2, argv);
    console_capture(nullptr);
  }
  outcome.has_output = fs::exists(output_path);
  if (outcome.has_output) outcome.output = read_bytes(output_path);
  return outcome;
}

int open_descriptor_count() {
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return -1;
  // The entries "." and ".." and this stream's own descriptor are counted too, so compare two
  // results rather than reading one alone.
  int count = 0;
  while (readdir(fds)) ++count;
  closedir(fds);
  return count;
}
