// Runs every golden case: a folder of tests/golden/cases/ holding
//   source.vld      the program (copied into a scratch directory),
//   args            optional: the command-line arguments, one a line (an
//                   empty file: none); without it the argument is "source",
//   files/          optional: more files and folders put into the scratch
//                   directory first (mixed-case names, a directory in the way),
//   output_name     optional: the path of the written output (SOURCE.ASM),
//   expected.asm    optional: the exact bytes of that output,
//   absent          optional: paths, one a line, that must not exist after the run,
//   expected.out    the exact console bytes (CP866),
//   status          the exit status.
// veldrin runs with the scratch directory as its working directory.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct RunResult {
  int status = -1;
  std::string console;
};

// Runs veldrin with `arguments` in `directory`, standard output to a file.
RunResult run_compiler(const fs::path& directory, const std::vector<std::string>& arguments) {
  fs::path console_file = directory.parent_path() / (directory.filename().string() + ".console");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, console_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  std::string program = VELDRIN_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  fs::path previous = fs::current_path();
  fs::current_path(directory);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  fs::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);

  RunResult result;
  if (spawned != 0) return result;
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.console = read_file(console_file);
  fs::remove(console_file);
  return result;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(GOLDEN_CASES_DIR)) {
    if (entry.is_directory() && fs::exists(entry.path() / "status")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenCase : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenCase, CompilesToTheExpectedBytes) {
  const fs::path case_dir = fs::path(GOLDEN_CASES_DIR) / GetParam();
  const fs::path scratch = fs::temp_directory_path() / ("veldrin-golden-" + std::to_string(getpid())) / GetParam();
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  if (fs::exists(case_dir / "files")) fs::copy(case_dir / "files", scratch, fs::copy_options::recursive);
  if (fs::exists(case_dir / "source.vld")) fs::copy_file(case_dir / "source.vld", scratch / "source.vld");

  std::vector<std::string> arguments{"source"};
  if (fs::exists(case_dir / "args")) arguments = read_lines(case_dir / "args");

  RunResult result = run_compiler(scratch, arguments);

  EXPECT_EQ(std::to_string(result.status), read_lines(case_dir / "status").at(0));
  EXPECT_EQ(result.console, read_file(case_dir / "expected.out"));
  if (fs::exists(case_dir / "expected.asm")) {
    std::string output_name = "SOURCE.ASM";
    if (fs::exists(case_dir / "output_name")) output_name = read_lines(case_dir / "output_name").at(0);
    ASSERT_TRUE(fs::exists(scratch / output_name)) << output_name << " was not written";
    EXPECT_EQ(read_file(scratch / output_name), read_file(case_dir / "expected.asm"));
  }
  if (fs::exists(case_dir / "absent")) {
    for (const auto& path : read_lines(case_dir / "absent")) EXPECT_FALSE(fs::exists(scratch / path)) << path;
  }
  if (!HasFailure()) fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenCase, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
