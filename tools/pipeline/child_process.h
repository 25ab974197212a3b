// Running a step as a child process (veldrin-run's dosrun). A child starts in a given
// directory with the signals' default actions; while it runs, a hang-up,
// Ctrl-C, Ctrl-\ or a termination request that reaches the tool is noted
// and passed on to the child, which is waited for (pipeline/tool_signals.h).
// A child killed by signal N ends with 128 + N, as a shell reports it.
#pragma once

#include <string>
#include <vector>

struct ChildRun {
  bool started = false;  // false: the program could not be run at all
  int status = 0;
};

// Runs argv[0] (looked up on PATH when it has no "/"), with the rest of argv
// as its arguments, in `directory` ("" for the current one), writing to the
// tool's own streams.
ChildRun run_child(const std::vector<std::string>& argv, const std::string& directory);
