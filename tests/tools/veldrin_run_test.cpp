// The compile-and-run command on small Veldrin programs: only the program's
// bytes on standard output, its exit status, the failing step's status, and
// no files left beside the source.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tool_process.h"

namespace {

class VeldrinRunTest : public ::testing::Test {
 protected:
  CommandResult run(const std::string& source, const std::string& before = "", const std::string& after = "") {
    dir_.write("prog.vld", source);
    std::string command = "VELDRIN_BUILD=" + shell_quote(BUILD_ROOT) + " " + shell_quote(VELDRIN_RUN_PATH) + " " +
                          before + " prog.vld " + after;
    return run_command(dir_, command);
  }

  // The names in the test directory other than the helper's own files.
  std::vector<std::string> files_left() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      std::string name = entry.path().filename().string();
      if (name[0] != '.') names.push_back(name);
    }
    return names;
  }

  TempDir dir_;
};

}  // namespace

TEST_F(VeldrinRunTest, EmptyProgramRunsSilently) {
  CommandResult r = run("begin end\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(files_left(), std::vector<std::string>{"prog.vld"});
}

TEST_F(VeldrinRunTest, ProgramOutputArgumentsAndExitCode) {
  // The command tail starts at CS:81h with a blank: its second byte is the
  // first character of the argument.
  CommandResult r = run(
      "begin\n"
      "  asm mov     DL,CS:[130]\n"
      "  asm mov     AH,2\n"
      "  asm int     21H\n"
      "  asm mov     AX,4C05H\n"
      "  asm int     21H\n"
      "end\n",
      "", "Zed");
  EXPECT_EQ(r.out, "Z");
  EXPECT_EQ(r.status, 5) << r.err;
}

TEST_F(VeldrinRunTest, CompilerErrorStopsWithItsStatus) {
  CommandResult r = run("begin undefined_name = 1; end\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("veldrin failed"), std::string::npos) << r.err;
  EXPECT_EQ(files_left(), std::vector<std::string>{"prog.vld"});
}

TEST_F(VeldrinRunTest, AdapterRefusalStopsWithStatus2) {
  CommandResult r = run("begin\n  asm mov     DS:[0],1\nend\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("operand size unknown"), std::string::npos) << r.err;
}

TEST_F(VeldrinRunTest, DosrunOptionsComeBeforeTheSource) {
  CommandResult r = run("begin\n  while TRUE do\n  end\nend\n", "--limit 100000");
  EXPECT_EQ(r.status, 124);
  EXPECT_NE(r.err.find("instruction limit"), std::string::npos) << r.err;
}
