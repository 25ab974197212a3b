// The Veldrin build of nimbench, compiled by veldrin and run in the DOS
// emulator, writes exactly "02+" (no line end) and exits with 0, like the
// native build. The whole search runs: some 7 billion emulated instructions.
#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "toolchain.h"

namespace {

TEST(NimbenchVeldrin, PrintsTheMoveAndNothingElse) {
  test_support::ScratchDir dir;
  const test_support::ProcessRun run =
      test_support::run_with_veldrin_run(dir.path(), {"--time-limit", "1200"}, NIMBENCH_SOURCE);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string("02+", 3));
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
