// The test-support library itself: a run gets its input, keeps its two
// outputs apart, reports exit status and signal, runs where and with what
// it is told, and is killed at its time limit; a scratch directory goes
// with its object unless kept.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "scratch_dir.h"

namespace {

using test_support::ProcessOptions;
using test_support::ProcessRun;
using test_support::run_process;

TEST(RunProcess, InputOutputsAndStatus) {
  ProcessOptions options;
  options.input = std::string(1 << 20, 'i') + "end";
  const ProcessRun run = run_process({"sh", "-c", "cat; echo to-err >&2; exit 3"}, options);
  EXPECT_EQ(run.out, options.input);
  EXPECT_EQ(run.err, "to-err\n");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.signal, 0);
  EXPECT_FALSE(run.timed_out);
}

TEST(RunProcess, EndedBySignal) {
  const ProcessRun run = run_process({"sh", "-c", "kill -TERM $$"});
  EXPECT_EQ(run.status, -1);
  EXPECT_EQ(run.signal, SIGTERM);
}

TEST(RunProcess, DirectoryAndEnvironment) {
  test_support::ScratchDir dir;
  ProcessOptions options;
  options.directory = dir.path();
  options.environment = {"HOME=/nowhere", "VELDRIN_SUPPORT_TEST=added"};
  const ProcessRun run = run_process({"sh", "-c", "pwd -P; echo \"$HOME $VELDRIN_SUPPORT_TEST\""}, options);
  EXPECT_EQ(run.out, std::filesystem::canonical(dir.path()).string() + "\n/nowhere added\n");
  EXPECT_EQ(run.status, 0);
}

TEST(RunProcess, KilledWithItsChildrenAtTheTimeLimit) {
  test_support::ScratchDir dir;
  ProcessOptions options;
  options.directory = dir.path();
  options.time_limit = std::chrono::milliseconds(100);
  // The background child would write its file after 0.4 s unless its group
  // is killed too.
  const ProcessRun run = run_process({"sh", "-c", "(sleep 0.4; touch late) & sleep 30"}, options);
  EXPECT_TRUE(run.timed_out);
  EXPECT_EQ(run.signal, SIGKILL);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_FALSE(dir.exists("late"));
}

TEST(ScratchDir, RemovedWithItsObjectUnlessKept) {
  std::filesystem::path removed, kept;
  {
    test_support::ScratchDir dir;
    dir.write("a", "text");
    EXPECT_EQ(dir.read("a"), "text");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"a"});
    removed = dir.path();
  }
  {
    test_support::ScratchDir dir;
    kept = dir.keep();
  }
  EXPECT_FALSE(std::filesystem::exists(removed));
  EXPECT_TRUE(std::filesystem::exists(kept));
  std::filesystem::remove_all(kept);
}

}  // namespace
