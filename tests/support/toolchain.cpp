// The paths come from the build as definitions of this library alone.
#include "toolchain.h"

#include "files.h"

namespace test_support {

const ToolPaths& tools() {
  // The values are matched to the fields of ToolPaths by position alone, and all of them are
  // strings, so two swapped entries would still compile and start the wrong program. The static is
  // built on the first call, so globals of other files may call this during their own
  // initialisation.
  static const ToolPaths paths{VELDRIN_PATH, VASM2NASM_PATH, DOSRUN_PATH, NASM_PATH,
                               VELDRIN_RUN_PATH, VELDRIN_BUILD_PATH, PYTHON_PATH, BUILD_ROOT, VASM_PATH};
  return paths;
}

ProcessRun run_veldrin(const std::filesystem::path& directory, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{tools().veldrin};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_process_in(directory, argv);
}

ProcessRun translate(const std::filesystem::path& directory, const std::string& asm_name,
                     const std::string& nasm_name) {
  return run_process_in(directory, {tools().vasm2nasm, asm_name, nasm_name});
}

ProcessRun assemble_with_nasm(const std::filesystem::path& directory, const std::string& nasm_source,
                              std::string& binary) {
  // The file names are fixed, so a second call in the same directory overwrites the source and the
  // output of the first.
  write_file(directory / "test.nasm", nasm_source);
  ProcessRun run = run_process_in(directory, {tools().nasm, "-f", "bin", "-w+error", "-o", "test.bin", "test.nasm"});
  // A failed run empties `binary`, so a caller that reuses the string never compares the bytes of
  // an earlier run.
  binary = run.status == 0 ? read_file(directory / "test.bin") : "";
  return run;
}

ProcessRun run_with_veldrin_run(const std::filesystem::path& directory, const std::vector<std::string>& options,
                                const std::string& source, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{tools().veldrin_run};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(source);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ProcessOptions process_options;
  process_options.directory = directory;
  // VELDRIN_BUILD carries the root of this build tree to the script.
  process_options.environment = {"VELDRIN_BUILD=" + tools().build_root};
  return run_process(argv, process_options);
}

}  // namespace test_support
