// Running a Veldrin program for the tests of the benchmarks' Veldrin builds:
// the compile-and-run tool compiles it with this build's veldrin, assembles
// it and runs it in the DOS emulator, in a chosen working directory (where
// the program's files are read and written). Standard output is the
// program's own bytes; standard error holds the steps' messages and the
// emulator's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"

namespace bench_test {

// Runs `source` with the emulator options `options` (e.g. "--time-limit",
// "600") in the directory `dir`.
ProgramRun run_veldrin(const std::string& source, const std::filesystem::path& dir,
                       const std::vector<std::string>& options = {});

}  // namespace bench_test
