// The tools of this build, run from a test in a directory of its choosing:
// their paths (dosrun's too, for tests that call it with their own
// options), veldrin with given arguments, vasm2nasm on its output, nasm on
// that, and veldrin-run for all the steps at once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "process.h"

namespace test_support {

// The programs of this build tree, and the build tree itself.
struct ToolPaths {
  std::string veldrin;
  std::string vasm2nasm;
  std::string dosrun;
  std::string nasm;
  std::string veldrin_run;
  std::string veldrin_build;
  std::string python;
  std::string build_root;
  std::string vasm;
};
const ToolPaths& tools();

// Runs veldrin with `arguments` in `directory`; the console is `out`.
ProcessRun run_veldrin(const std::filesystem::path& directory, const std::vector<std::string>& arguments);

// vasm2nasm ASM_NAME NASM_NAME in `directory`.
ProcessRun translate(const std::filesystem::path& directory, const std::string& asm_name,
                     const std::string& nasm_name);

// Assembles `nasm_source` with "nasm -f bin -w+error" in `directory`; on
// success `binary` holds the output bytes. The result carries nasm's
// messages.
ProcessRun assemble_with_nasm(const std::filesystem::path& directory, const std::string& nasm_source,
                              std::string& binary);

// veldrin-run OPTIONS... SOURCE ARGUMENTS... in `directory`, told to take
// this build's tools.
ProcessRun run_with_veldrin_run(const std::filesystem::path& directory, const std::vector<std::string>& options,
                                const std::string& source, const std::vector<std::string>& arguments = {});

}  // namespace test_support
