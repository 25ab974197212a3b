// Running a program from a test: its standard input comes from a string, its
// standard output and error are kept byte for byte, and a run that outlasts
// its time limit is killed, with its whole process group. Also: counting
// the test's own open descriptors.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct ProcessRun {
  int status = -1;        // the exit status; -1 when the program did not exit
  int signal = 0;         // the signal that ended it, or 0
  bool timed_out = false;  // killed at the time limit
  std::string out;
  std::string err;
};

struct ProcessOptions {
  std::filesystem::path directory;       // the working directory; empty: the caller's
  std::string input;                     // standard input
  std::vector<std::string> environment;  // NAME=value, added to the caller's
  std::chrono::milliseconds time_limit{0};  // 0: none
};

// Runs argv[0] (looked up on PATH when it holds no '/') with argv[1..].
ProcessRun run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Runs argv with `directory` as its working directory and nothing on its
// standard input.
ProcessRun run_process_in(const std::filesystem::path& directory, const std::vector<std::string>& argv);

// Runs `command` with /bin/sh in `directory`, with `input` on its standard input.
ProcessRun run_shell(const std::filesystem::path& directory, const std::string& command,
                     const std::string& input = "");

// The number of file descriptors this process has open (a leak check).
int open_descriptor_count();

// `text` quoted for the shell.
std::string shell_quote(const std::string& text);

}  // namespace test_support
