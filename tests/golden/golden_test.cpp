// Runs every golden case: a folder of cases/ beside this file holding
//   source.vld      the program (copied into a scratch directory), or
//   source.py       a script that prints it (for sources too big to keep),
//   args            optional: the command-line arguments, one a line (an
//                   empty file: none); without it the argument is "source",
//   files/          optional: more files and folders put into the scratch
//                   directory first (mixed-case names, a directory in the way),
//   output_name     optional: the path of the written output (SOURCE.ASM),
//   expected.asm    optional: the exact bytes of that output,
//   expected_head   optional, empty, instead of expected.asm: the output is
//                   the program's head alone, expected_head.asm beside this
//                   file (where an error ends the compilation before any
//                   code follows the head),
//   absent          optional: paths, one a line, that must not exist after the run,
//   expected.out    the exact console bytes (CP866),
//   status          the exit status.
// veldrin runs with the scratch directory as its working directory; the
// directory of a failed case is kept and named in the failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "process.h"
#include "scratch_dir.h"
#include "toolchain.h"

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::read_lines;

namespace {

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(GOLDEN_CASES_DIR)) {
    if (entry.is_directory() && fs::exists(entry.path() / "status")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Puts the case's files and its source into `scratch`.
void prepare(const fs::path& case_dir, const test_support::ScratchDir& scratch) {
  if (fs::exists(case_dir / "files")) fs::copy(case_dir / "files", scratch.path(), fs::copy_options::recursive);
  if (fs::exists(case_dir / "source.vld")) fs::copy_file(case_dir / "source.vld", scratch.path() / "source.vld");
  if (fs::exists(case_dir / "source.py")) {
    const test_support::ProcessRun made =
        test_support::run_process({test_support::tools().python, (case_dir / "source.py").string()});
    ASSERT_EQ(made.status, 0) << "source.py failed: " << made.err;
    scratch.write("source.vld", made.out);
  }
}

// The file the case's output must equal: its own expected.asm, the shared
// head, or none (empty) when the case says nothing of its output.
fs::path expected_output_file(const fs::path& case_dir) {
  const bool own = fs::exists(case_dir / "expected.asm");
  const bool head = fs::exists(case_dir / "expected_head");
  EXPECT_FALSE(own && head) << "a case has expected.asm or expected_head, not both";
  if (own) return case_dir / "expected.asm";
  if (head) return fs::path(GOLDEN_CASES_DIR).parent_path() / "expected_head.asm";
  return {};
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, Case) {
  const fs::path case_dir = fs::path(GOLDEN_CASES_DIR) / GetParam();
  test_support::ScratchDir scratch;
  ASSERT_NO_FATAL_FAILURE(prepare(case_dir, scratch));

  std::vector<std::string> arguments{"source"};
  if (fs::exists(case_dir / "args")) arguments = read_lines(case_dir / "args");

  const test_support::ProcessRun run = test_support::run_veldrin(scratch.path(), arguments);

  EXPECT_EQ(std::to_string(run.status), read_lines(case_dir / "status").at(0)) << "signal " << run.signal;
  EXPECT_EQ(run.out, read_file(case_dir / "expected.out"));
  const fs::path expected_output = expected_output_file(case_dir);
  if (!expected_output.empty()) {
    std::string output_name = "SOURCE.ASM";
    if (fs::exists(case_dir / "output_name")) output_name = read_lines(case_dir / "output_name").at(0);
    ASSERT_TRUE(scratch.exists(output_name)) << output_name << " was not written";
    EXPECT_EQ(scratch.read(output_name), read_file(expected_output)) << "expected: " << expected_output;
  }
  if (fs::exists(case_dir / "absent")) {
    for (const auto& path : read_lines(case_dir / "absent")) EXPECT_FALSE(scratch.exists(path)) << path;
  }
  if (HasFailure()) ADD_FAILURE() << "the case's directory is kept: " << scratch.keep();
}

INSTANTIATE_TEST_SUITE_P(, Golden, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
