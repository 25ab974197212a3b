// dosrun [--count] [--limit N] [--time-limit S] [--root DIR] [--disk-limit N]
//        PROGRAM.COM [ARGS...]
// Runs a DOS .COM program with DIR (default: the current folder) as the root
// of its drive. Its standard output bytes pass through unchanged.
// Exit status: the program's exit code; 3 when the run stopped at something
// unsupported (an interrupt, a function, HLT, port I/O), at a jump into
// memory that holds no code, or when the program is too large for a .COM;
// 124 at the instruction or time limit; 125 when dosrun itself could not
// start the run (its command line, an unreadable file, a root folder that
// does not open). --count writes "instructions: N" to standard error at the
// end; -h and --help the usage text to standard output, --version the
// version.
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/command_conventions.h"
#include "common/whole_files.h"
#include "dosrun/machine.h"
#include "dosrun/options.h"
#include "dosrun/program_segment.h"
#include "dos/dos_file.h"

namespace {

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

// {"instructions": N, "counts": [[LINEAR, COUNT], ...]}, by address.
std::string profile_json(const RunResult& result) {
  std::string text = "{\"instructions\": " + std::to_string(result.instructions) + ", \"counts\": [";
  bool first = true;
  for (const auto& [address, count] : result.profile) {
    text += (first ? "\n  [" : ",\n  [") + std::to_string(address) + ", " + std::to_string(count) + "]";
    first = false;
  }
  return text + "\n]}\n";
}

int run(const std::vector<uint8_t>& image, const std::string& tail, const MachineSettings& settings,
        const RunOptions& options) {
  RunResult result = run_com_program(image, tail, settings);
  if (result.kind != RunResult::Kind::EXITED) std::fprintf(stderr, "dosrun: %s\n", result.message.c_str());
  if (options.count) std::fprintf(stderr, "instructions: %" PRIu64 "\n", result.instructions);
  if (!options.profile_path.empty() && !write_whole_file(options.profile_path, profile_json(result))) {
    std::fprintf(stderr, "dosrun: cannot write %s\n", options.profile_path.c_str());
    return STATUS_NOT_STARTED;
  }
  return run_status(result);
}

}  // namespace

int main(int argc, char** argv) {
  ParsedOptions parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) return usage_error("dosrun", parsed.error);
  if (parsed.options->help) return show_usage(USAGE_TEXT);
  if (parsed.options->version) return show_version("dosrun");
  const RunOptions& options = *parsed.options;
  std::vector<uint8_t> image;
  if (!read_program(options.program, image)) {
    std::fprintf(stderr, "dosrun: cannot read %s: %s\n", options.program.c_str(), std::strerror(errno));
    return STATUS_NOT_STARTED;
  }
  auto tail = command_tail(options.arguments);
  if (!tail) {
    std::fprintf(stderr, "dosrun: the arguments are longer than %zu characters\n", MAX_COMMAND_TAIL);
    return STATUS_NOT_STARTED;
  }
  // A file size limit then cuts a write short, as a full disk does.
  std::signal(SIGXFSZ, SIG_IGN);
  MachineSettings settings{options.instruction_limit, options.time_limit_us, options.root, options.disk_limit,
                           !options.profile_path.empty()};
  return run(image, *tail, settings, options);
}
