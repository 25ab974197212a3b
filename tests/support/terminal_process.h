// Running a shell command on a pseudo-terminal, as a user at a terminal runs
// it: its standard input, output and error are all the terminal. The
// terminal is in raw mode, so the bytes read back are exactly those written.
#pragma once

#include <filesystem>
#include <string>

#include "process.h"

namespace test_support {

// The result's `out` holds everything written to the terminal; `err` is empty.
ProcessRun run_on_terminal(const std::filesystem::path& directory, const std::string& command);

}  // namespace test_support
