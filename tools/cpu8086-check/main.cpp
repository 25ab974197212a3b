// cpu8086-check [--metadata FILE] CAPTURE...
//
// Runs files of single-instruction hardware captures (.json or .json.gz) on
// the 8086 core. Prints one line per file (tests, passed, the first failure)
// and a last line "passed P/T"; exits 0 only if every test passed, 1 if some
// failed, 2 on unreadable input. The flags mask of each file's opcode comes
// from metadata.json beside the file, or from --metadata.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "capture.h"

namespace {

std::string directory_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

int usage() {
  std::fprintf(stderr, "usage: cpu8086-check [--metadata FILE] CAPTURE.json[.gz]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string metadata_path;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--metadata") == 0 && i + 1 < argc) metadata_path = argv[++i];
    else if (argv[i][0] == '-' && argv[i][1] != '\0') return usage();
    else files.emplace_back(argv[i]);
  }
  if (files.empty()) return usage();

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
