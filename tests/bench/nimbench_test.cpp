// The nimbench program writes exactly "02+" (no line end) and exits with 0.
#include <gtest/gtest.h>

#include "process.h"

namespace {

TEST(NimbenchProgram, PrintsTheMoveAndNothingElse) {
  const test_support::ProcessRun run = test_support::run_process({NIMBENCH_PROGRAM});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("02+", 3));
  EXPECT_EQ(run.err, "");
}

}  // namespace
