// libFuzzer target: any bytes as a .COM program for the DOS emulator, run in
// this process under an instruction limit and a time limit, with a scratch
// directory as its drive (the program may create, write and read files
// there; the disk quota and a file-size limit keep them small). Every input runs, an image too large
// for a .COM included. The run must come back with one of its result kinds;
// the emulator must not crash, hang or leave a host file open.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <vector>

#include "dosrun/machine.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t INSTRUCTION_LIMIT = 10000;
constexpr uint64_t TIME_LIMIT_US = 2000000;
constexpr rlim_t FILE_SIZE_LIMIT = 1 << 20;

fs::path scratch;

void remove_scratch() {
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}

// Leaves the scratch directory empty for the next program.
void clear_scratch() {
  for (const auto& entry : fs::directory_iterator(scratch)) fs::remove_all(entry.path());
}

[[noreturn]] void report(const char* what) {
  std::fprintf(stderr, "dosrun fuzz finding: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "veldrin-fuzz-dosrun-XXXXXX").string();
  if (!mkdtemp(pattern.data())) report("cannot make a scratch directory");
  scratch = pattern;
  std::atexit(remove_scratch);
  // The programs' console output goes nowhere; libFuzzer reports on stderr.
  const int null_output = open("/dev/null", O_WRONLY);
  dup2(null_output, STDOUT_FILENO);
  close(null_output);
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{FILE_SIZE_LIMIT, FILE_SIZE_LIMIT};
  setrlimit(RLIMIT_FSIZE, &limit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> image(data, data + size);
  MachineSettings settings;
  settings.instruction_limit = INSTRUCTION_LIMIT;
  settings.time_limit_us = TIME_LIMIT_US;
  settings.root = scratch.string();
  settings.disk_limit = FILE_SIZE_LIMIT;
  const int descriptors = test_support::open_descriptor_count();
  const fs::path previous = fs::current_path();
  fs::current_path(scratch);
  const RunResult result = run_com_program(image, "ARG", settings);
  fs::current_path(previous);
  clear_scratch();
  if (test_support::open_descriptor_count() != descriptors) report("a host file was left open");
  switch (result.kind) {
    case RunResult::Kind::EXITED:
      if (result.exit_code < 0 || result.exit_code > 255) report("an exit code outside 0..255");
      break;
    case RunResult::Kind::LIMIT_REACHED:
    case RunResult::Kind::TIME_OUT:
    case RunResult::Kind::STOPPED:
      if (result.message.empty()) report("a stopped run without a message");
      break;
    case RunResult::Kind::NOT_STARTED:
      report("a run that did not start in the scratch directory");
  }
  return 0;
}
