// The nimbench program writes exactly "02+" (no line end) and exits with 0.
#include <gtest/gtest.h>

#include "program_runner.h"

namespace {

TEST(NimbenchProgram, PrintsTheMoveAndNothingElse) {
  const bench_test::ProgramRun run = bench_test::run_program({NIMBENCH_PROGRAM});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("02+", 3));
  EXPECT_EQ(run.err, "");
}

}  // namespace
