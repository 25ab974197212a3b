// The Veldrin build of nimbench, compiled by veldrin and run in the DOS
// emulator, writes exactly "02+" (no line end) and exits with 0, like the
// native build. The whole search runs: some 7 billion emulated instructions.
#include <gtest/gtest.h>

#include "veldrin_runner.h"

namespace {

TEST(NimbenchVeldrin, PrintsTheMoveAndNothingElse) {
  bench_test::ScratchDir dir;
  const bench_test::ProgramRun run = bench_test::run_veldrin(NIMBENCH_SOURCE, dir.path(), {"--time-limit", "1200"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string("02+", 3));
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
