// The compile-and-run command on small Veldrin programs: only the program's
// bytes on standard output, its exit status, the failing step's status, and
// no files left beside the source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"
#include "toolchain.h"

using test_support::ProcessRun;
using test_support::ScratchDir;

namespace {

class VeldrinRunTest : public ::testing::Test {
 protected:
  ProcessRun run(const std::string& source, const std::vector<std::string>& options = {},
                 const std::vector<std::string>& arguments = {}) {
    dir_.write("prog.vld", source);
    return test_support::run_with_veldrin_run(dir_.path(), options, "prog.vld", arguments);
  }

  // The names in the test directory.
  std::vector<std::string> files_left() const { return dir_.entries(); }

  ScratchDir dir_;
};

}  // namespace

TEST_F(VeldrinRunTest, EmptyProgramRunsSilently) {
  ProcessRun r = run("begin end\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(files_left(), std::vector<std::string>{"prog.vld"});
}

TEST_F(VeldrinRunTest, ProgramOutputArgumentsAndExitCode) {
  // The command tail starts at CS:81h with a blank: its second byte is the
  // first character of the argument.
  ProcessRun r = run(
      "begin\n"
      "  asm mov     DL,CS:[130]\n"
      "  asm mov     AH,2\n"
      "  asm int     21H\n"
      "  asm mov     AX,4C05H\n"
      "  asm int     21H\n"
      "end\n",
      {}, {"Zed"});
  EXPECT_EQ(r.out, "Z");
  EXPECT_EQ(r.status, 5) << r.err;
}

TEST_F(VeldrinRunTest, CompilerErrorStopsWithItsStatus) {
  ProcessRun r = run("begin undefined_name = 1; end\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("veldrin failed"), std::string::npos) << r.err;
  EXPECT_EQ(files_left(), std::vector<std::string>{"prog.vld"});
}

TEST_F(VeldrinRunTest, AdapterRefusalStopsWithStatus2) {
  ProcessRun r = run("begin\n  asm mov     DS:[0],1\nend\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("operand size unknown"), std::string::npos) << r.err;
}

TEST_F(VeldrinRunTest, DosrunOptionsComeBeforeTheSource) {
  ProcessRun r = run("begin\n  while TRUE do\n  end\nend\n", {"--limit", "100000"});
  EXPECT_EQ(r.status, 124);
  EXPECT_NE(r.err.find("instruction limit"), std::string::npos) << r.err;
}
