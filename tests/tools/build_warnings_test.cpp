// veldrin-build -W: each of the language's traps with the exact warning it
// gives, the forms that are no trap with none, and none at all for the
// shipped examples and benchmarks or without -W.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "toolchain.h"

using test_support::ProcessRun;
using test_support::ScratchDir;
using test_support::shell_quote;

namespace {

// Quoted because it becomes part of a shell command, where a blank in the build path would split
// it. It is computed before main, which works because tools() builds its paths on demand.
const std::string BUILD = shell_quote(test_support::tools().veldrin_build);

const std::string OVERFLOW_TAIL = ": its operands are bytes, and the word it is given to does not widen it";
const std::string WRAPS_TAIL = ", for a byte holds 0 to 255 and wraps to 0 after 255";

// A small program and everything veldrin-build -W must print about it on the error stream.
struct Trap {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores, as GoogleTest demands.
  std::string name;
  // Must stay on one line, or the body and its expected line numbers move down. In the row with
  // "word f()" the sum starts behind 16 characters, hence 1:17.
  std::string declarations;  // before "begin"
  // The two leading blanks count in the columns: in "  w = 200 + 100;" the sum starts at column 7.
  std::string body;          // the main program's statements, from line 3 on
  // In the order they are printed; an empty list demands silence.
  std::vector<std::string> warnings;  // each behind "prog.vld:"
};

// Line 1 holds the declarations, line 2 "begin byte i = 0; word w = 0;", the
// body starts on line 3.
std::string program(const Trap& trap) {
  return trap.declarations + "\nbegin byte i = 0; word w = 0;\n" + trap.body + "\nend\n";
}

// The expected values are remainders modulo 256: 200 + 100 = 300 gives 300 - 256 = 44. In (10 -
// 20) * 2 the difference wraps to 246, and 492 - 256 = 236, while the message sets it against the
// plain result -20.
std::vector<Trap> traps() {
  return {
      {"byte_sum_given_to_a_word", "", "  w = 200 + 100;",
       {"3:7: warning: constant byte arithmetic gives 44, not 300" + OVERFLOW_TAIL}},
      {"byte_difference_initialising_a_word", "", "  word x = (10 - 20) * 2;",
       {"3:12: warning: constant byte arithmetic gives 236, not -20" + OVERFLOW_TAIL}},
      {"defined_bytes", "define N 200", "  w = N + N;",
       {"3:7: warning: constant byte arithmetic gives 144, not 400" + OVERFLOW_TAIL}},
      {"argument_of_a_word_parameter", "void f(word x) end", "  f(250 + 10);",
       {"3:5: warning: constant byte arithmetic gives 4, not 260" + OVERFLOW_TAIL}},
      {"result_of_a_word_function", "word f() return 200 + 56; end", "  w = f();",
       {"1:17: warning: constant byte arithmetic gives 0, not 256" + OVERFLOW_TAIL}},
      {"byte_counter_below_300", "", "  while i < 300 do inc i; end",
       {"3:9: warning: a byte compared with 300: always true" + WRAPS_TAIL}},
      {"byte_equal_to_256", "", "  if i = 256 then w = 1; end",
       {"3:6: warning: a byte compared with 256: always false" + WRAPS_TAIL}},
      {"constant_on_the_left", "", "  if 300 > i then w = 1; end",
       {"3:6: warning: a byte compared with 300: always true" + WRAPS_TAIL}},
      {"word_at_least_0", "", "  while w >= 0 do dec w; end",
       {"3:9: warning: comparison always true: a word holds 0 to 65535"}},
      {"byte_below_0", "", "  if i < 0 then w = 1; end", {"3:6: warning: comparison always false: a byte holds 0 to 255"}},
      {"byte_at_most_255", "", "  if i <= 255 then w = 1; end",
       {"3:6: warning: comparison always true: a byte holds 0 to 255"}},
      {"word_above_65535", "", "  if w > 65535 then w = 1; end",
       {"3:6: warning: comparison always false: a word holds 0 to 65535"}},
      {"sum_of_bytes_compared", "", "  if i + 1 < 256 then w = 1; end",
       {"3:6: warning: a byte compared with 256: always true" + WRAPS_TAIL}},
      {"two_in_one_statement", "", "  if i < 300 then w = 255 + 1; end",
       {"3:6: warning: a byte compared with 300: always true" + WRAPS_TAIL,
        "3:23: warning: constant byte arithmetic gives 0, not 256" + OVERFLOW_TAIL}},
      // The divisor wraps to 0 in the program: its result is no known constant.
      {"byte_divisor_wrapping_to_0", "", "  w = 10 / (200 + 56);", {}},
      // No trap: word arithmetic, a byte target, comparisons the values decide.
      {"no_trap", "define BIG 300",
       "  w = 300 + 100; w = BIG + 1; byte b = 200 + 100; w = 200 + 55; w = i + 200;\n"
       "  if i < 255 then w = 1; end if w < 300 then w = 2; end if i > 0 then w = 3; end\n"
       "  if 1 < 2 then w = 4; end if i = w then w = 5; end",
       {}},
  };
}

// GoogleTest finds this through the namespace of Trap, so it must stay beside the type. Failures
// then show the row's name instead of a dump of the object.
void PrintTo(const Trap& trap, std::ostream* out) { *out << trap.name; }

class Warning : public ::testing::TestWithParam<Trap> {};

}  // namespace

// Builds the same program with and without -W. Status 0 in both runs shows that a warning does not
// fail the build.
TEST_P(Warning, Given) {
  const Trap& trap = GetParam();
  ScratchDir dir;
  dir.write("prog.vld", program(trap));
  ProcessRun warned = test_support::run_shell(dir.path(), BUILD + " -W prog");
  EXPECT_EQ(warned.status, 0) << warned.err;
  std::string expected;
  for (const std::string& warning : trap.warnings) expected += "prog.vld:" + warning + "\n";
  // The whole error stream is compared, so a surplus, missing or reordered warning fails.
  EXPECT_EQ(warned.err, expected);
  // Without -W the tool says nothing of them.
  ProcessRun quiet = test_support::run_shell(dir.path(), BUILD + " prog");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  // The option may add to the error stream only; standard output must be the same in both runs.
  EXPECT_EQ(quiet.out, warned.out);
}

// The empty first argument leaves out the instantiation prefix, and the lambda names each test
// after its row instead of its index.
INSTANTIATE_TEST_SUITE_P(, Warning, ::testing::ValuesIn(traps()),
                         [](const auto& info) { return info.param.name; });

TEST(NoWarning, ForTheShippedPrograms) {
  namespace fs = std::filesystem;
  std::vector<fs::path> programs = {fs::path(SOURCE_ROOT) / "bench/nim/nimbench.vld",
                                    fs::path(SOURCE_ROOT) / "bench/lz/lzbench.vld"};
  // A new example directly in this directory is picked up without a change here; subdirectories
  // are not searched.
  for (const auto& entry : fs::directory_iterator(fs::path(SOURCE_ROOT) / "examples")) {
    if (entry.path().extension() == ".vld") programs.push_back(entry.path());
  }
  // The two benchmarks plus at least five examples. Without this, an examples directory with no
  // programs in it would let the test pass on the benchmarks alone.
  ASSERT_GE(programs.size(), 7u);
  for (const fs::path& source : programs) {
    ScratchDir dir;
    // The build works on a copy in a fresh directory. Only this one file is copied, so each
    // program has to build without its neighbours.
    fs::copy_file(source, dir.path() / source.filename());
    ProcessRun r = test_support::run_shell(dir.path(), BUILD + " -W " + shell_quote(source.filename().string()));
    EXPECT_EQ(r.status, 0) << source;
    EXPECT_EQ(r.err, "") << source;
  }
}
