// Helpers for the tests of the benchmark programs: running a program with
// its standard output and error captured, a scratch directory removed at the
// end of the test, and whole-file reads and writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_test {

using Bytes = std::vector<std::uint8_t>;

struct ProgramRun {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
};

// Runs args[0] with the arguments args[1..] in the directory `dir` (the
// current one when empty), with standard input from /dev/null.
ProgramRun run_program(const std::vector<std::string>& args, const std::filesystem::path& dir = {});

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // The names of the files in the directory, sorted.
  std::vector<std::string> entries() const;

 private:
  std::filesystem::path path_;
};

Bytes read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const Bytes& data);
Bytes to_bytes(const std::string& text);

}  // namespace bench_test
