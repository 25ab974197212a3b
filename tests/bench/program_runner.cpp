// Implementation of the test helpers in program_runner.h (POSIX).
#include "program_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bench_test {

namespace {

std::string read_all(std::FILE* file) {
  std::string text;
  // The child wrote through a duplicate of this descriptor, which shares its file offset, so
  // reading has to go back to the start first.
  std::rewind(file);
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  return text;
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  // Output goes to temporary files and not to pipes, so the child cannot block on a full pipe
  // while the parent waits for it to end before reading.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (!out || !err) throw std::runtime_error("cannot make capture files");
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    if (null_in < 0 || dup2(null_in, STDIN_FILENO) < 0 || dup2(fileno(out), STDOUT_FILENO) < 0 ||
        dup2(fileno(err), STDERR_FILENO) < 0) {
      // _exit skips the exit handlers and stdio flush inherited from the parent, which could
      // otherwise write buffered output twice. Status 126 means the setup failed, 127 that execv
      // did.
      _exit(126);
    }
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    // execv does no PATH search, and a relative args[0] is resolved from dir, since chdir came
    // first.
    execv(argv[0], argv.data());
    _exit(127);
  }
  int wait_status = 0;
  while (waitpid(child, &wait_status, 0) < 0) {
  }
  ProgramRun run;
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  run.out = read_all(out);
  run.err = read_all(err);
  std::fclose(out);
  std::fclose(err);
  return run;
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bench_test_XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so path_ can be set only after it.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // Given an error code, remove_all reports a failed removal there and not by an exception, which
  // must not leave a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no particular order, so sorting makes the result comparable with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

Bytes read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::filesystem::path& file, const Bytes& data) {
  std::ofstream outfile(file, std::ios::binary);
  outfile.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!outfile) throw std::runtime_error("cannot write " + file.string());
}

Bytes to_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace bench_test
