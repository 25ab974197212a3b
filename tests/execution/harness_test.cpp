// run_generated itself: what a run gives back, and that every way a run can
// go wrong is a failure rather than values read from a run that did not end.
#include <gtest/gtest.h>

#include "generated_run.h"

namespace {

using test_support::run_generated;

TEST(RunGenerated, GivesDataPrintedTextAndExitCode) {
  const auto run = run_generated(
      "word w;\nbyte b;\nbegin\n  w = 4660;\n  asm mov DL,'h'\n  asm mov AH,2\n  asm int 21H\n"
      "  asm mov AX,4C07H\n  asm int 21H\nend\n");
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.word_at(0), 4660);
  EXPECT_EQ(run.byte_at(2), test_support::DATA_FILL);  // b, never stored
  EXPECT_EQ(run.printed, "h");
  EXPECT_EQ(run.exit_code, 7);
}

TEST(RunGenerated, EveryStepThatFailsIsSaid) {
  const struct {
    const char* name;
    const char* source;
    const char* said;
  } cases[] = {
      {"compilation error", "begin\n  x = 1;\nend\n", "the compilation failed with status 2"},
      {"refused asm line", "begin\n  asm mov FOO,1\nend\n", "cannot assemble"},
      {"divide error", "word a, b;\nbegin\n  a = 1;\n  b = 0;\n  a = a / b;\nend\n",
       "an interrupt the host does not serve"},
      {"DOS function not served", "begin\n  asm mov AH,9\n  asm int 21H\nend\n", "AX 09"},
      {"endless loop", "begin\n  while TRUE do\n  end\nend\n", "more than"},
  };
  for (const auto& c : cases) {
    const auto run = run_generated(c.source);
    EXPECT_NE(run.failure.find(c.said), std::string::npos) << c.name << ": " << run.failure;
    EXPECT_TRUE(run.data.empty()) << c.name;
  }
}

}  // namespace
