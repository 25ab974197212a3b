// cpu8086-check [--metadata FILE] CAPTURE...
//
// Runs files of single-instruction hardware captures (.json or .json.gz) on
// the 8086 core. Prints one line per file (tests, passed, the first failure)
// and a last line "passed P/T"; exits 0 only if every test passed, 1 if some
// failed, 2 on unreadable input, 125 for a command line it cannot take. The
// flags mask of each file's opcode comes from metadata.json beside the
// file, or from --metadata.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "common/command_conventions.h"

namespace {

std::string directory_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

constexpr const char* COMMAND = "cpu8086-check";
constexpr const char* USAGE =
    "usage: cpu8086-check [--metadata FILE] CAPTURE.json[.gz]...\n"
    "Runs files of single-instruction hardware captures on the 8086 core: one line per\n"
    "file, then \"passed P/T\". Exit status 0 if every test passed, 1 if some failed,\n"
    "2 on unreadable input, 125 for a bad command line.\n"
    "  --metadata FILE  the opcodes' flags masks (default: metadata.json beside each file)\n"
    "  -h, --help       this text\n"
    "  --version        the version\n";

}  // namespace

int main(int argc, char** argv) {
  std::string metadata_path;
  std::vector<std::string> files;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (options_ended || word == "-" || !word.starts_with('-')) {
      files.push_back(word);
    } else if (word == "--") {
      options_ended = true;
    } else if (word == "--metadata") {
      if (i + 1 == argc) return usage_error(COMMAND, "--metadata needs a file");
      metadata_path = argv[++i];
    } else if (is_help_word(word) || is_version_word(word)) {
      return answer_help_or_version(word, COMMAND, USAGE);
    } else {
      return usage_error(COMMAND, "unknown option " + word);
    }
  }
  if (files.empty()) return usage_error(COMMAND, "no capture file named");

  std::map<std::string, cpu8086_check::Metadata> metadata;  // by path
  cpu8086::Cpu cpu;
  size_t total = 0, passed = 0;
  bool unreadable = false;
  for (const std::string& file : files) {
    try {
      std::string path = metadata_path.empty() ? directory_of(file) + "/metadata.json" : metadata_path;
      if (!metadata.count(path)) {
        FILE* probe = std::fopen(path.c_str(), "rb");
        if (probe) std::fclose(probe);
        if (!probe && !metadata_path.empty()) throw std::runtime_error("cannot open " + path);
        metadata[path] = probe ? cpu8086_check::Metadata::read(path) : cpu8086_check::Metadata{};
      }
      cpu8086_check::OpcodeInfo info = metadata[path].for_file(file);
      cpu8086_check::FileResult result = cpu8086_check::run_file(cpu, cpu8086_check::read_captures(file),
                                                                 info.flags_mask);
      total += result.tests;
      passed += result.passed;
      std::printf("%s: %s, tests %zu, passed %zu%s%s\n", file.c_str(), info.status.c_str(), result.tests,
                  result.passed, result.first_failure.empty() ? "" : ", first failure ",
                  result.first_failure.c_str());
    } catch (const std::exception& e) {
      std::printf("%s: unreadable: %s\n", file.c_str(), e.what());
      unreadable = true;
    }
  }
  std::printf("passed %zu/%zu\n", passed, total);
  if (unreadable) return 2;
  return passed == total ? 0 : 1;
}
