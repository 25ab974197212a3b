// dosrun [--count] [--limit N] [--time-limit S] PROGRAM.COM [ARGS...]
// Runs a DOS .COM program. Its standard output bytes pass through unchanged.
// Exit status: the program's exit code; 3 when the run stopped at something
// unsupported (an interrupt, a function) or at a CPU fault; 124 at the
// instruction or time limit; 125 when dosrun itself could not start the run.
// --count writes "instructions: N" to standard error at the end.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dosrun/machine.h"
#include "dosrun/options.h"
#include "dosrun/program_segment.h"
#include "dos/dos_file.h"

namespace {

constexpr int STATUS_STOPPED = 3;
constexpr int STATUS_LIMIT = 124;
constexpr int STATUS_OWN_FAILURE = 125;

bool read_program(const std::string& name, std::vector<uint8_t>& image) {
  DosFile file;
  if (!file.open_read(name, FileMode::BINARY)) return false;
  std::vector<uint8_t> buffer(MAX_COM_SIZE + 1);
  size_t total = 0;
  for (;;) {
    long got = file.read(buffer.data() + total, buffer.size() - total);
    if (got < 0) return false;
    if (got == 0) break;
    total += static_cast<size_t>(got);
    if (total == buffer.size()) break;
  }
  buffer.resize(total);
  image = std::move(buffer);
  return file.close();
}

int status_of(const RunResult& result) {
  switch (result.kind) {
    case RunResult::Kind::EXITED: return result.exit_code;
    case RunResult::Kind::LIMIT_REACHED:
    case RunResult::Kind::TIME_OUT: return STATUS_LIMIT;
    case RunResult::Kind::STOPPED: return STATUS_STOPPED;
  }
  return STATUS_STOPPED;
}

int run_here(const std::vector<uint8_t>& image, const std::string& tail, const MachineSettings& settings,
             bool count) {
  RunResult result = run_com_program(image, tail, settings);
  if (result.kind != RunResult::Kind::EXITED) std::fprintf(stderr, "dosrun: %s\n", result.message.c_str());
  if (count) std::fprintf(stderr, "instructions: %" PRIu64 "\n", result.instructions);
  return status_of(result);
}

// The CPU library aborts its whole process on a few undefined encodings that
// it cannot translate (FF /3 and FF /5 with a register operand), so the run
// happens in a child process: such an abort ends the run, not dosrun.
int run_contained(const std::vector<uint8_t>& image, const std::string& tail, const MachineSettings& settings,
                  bool count) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return run_here(image, tail, settings, count);
  if (child == 0) std::exit(run_here(image, tail, settings, count));
  int wait_status = 0;
  while (waitpid(child, &wait_status, 0) < 0) {
    if (errno != EINTR) return STATUS_OWN_FAILURE;
  }
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  std::fprintf(stderr, "dosrun: the CPU emulator failed on an instruction it cannot translate (signal %d)\n",
               WTERMSIG(wait_status));
  return STATUS_STOPPED;
}

}  // namespace

int main(int argc, char** argv) {
  ParsedOptions parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::fprintf(stderr, "dosrun: %s\n%s", parsed.error.c_str(), USAGE_TEXT);
    return STATUS_OWN_FAILURE;
  }
  const RunOptions& options = *parsed.options;
  std::vector<uint8_t> image;
  if (!read_program(options.program, image)) {
    std::fprintf(stderr, "dosrun: cannot read %s\n", options.program.c_str());
    return STATUS_OWN_FAILURE;
  }
  if (image.size() > MAX_COM_SIZE) {
    std::fprintf(stderr, "dosrun: %s is larger than a .COM program can be\n", options.program.c_str());
    return STATUS_OWN_FAILURE;
  }
  auto tail = command_tail(options.arguments);
  if (!tail) {
    std::fprintf(stderr, "dosrun: the arguments are longer than %zu characters\n", MAX_COMMAND_TAIL);
    return STATUS_OWN_FAILURE;
  }
  MachineSettings settings{options.count, options.instruction_limit, options.time_limit_us};
  return run_contained(image, *tail, settings, options.count);
}
