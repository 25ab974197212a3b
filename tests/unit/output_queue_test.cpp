// The writer's queue: a write that fails while the output is written on a
// thread of its own ends the compilation where writing at once ends it,
// with the same message, line and column, and the old output kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "compile.h"
#include "front/output_queue.h"

namespace fs = std::filesystem;

namespace {

const char* const OLD_OUTPUT = "old output\r\n";

// One global and `count` assignments to it, a few output lines each (about
// 75 bytes), then `tail` before the end.
std::string assignments(int count, const std::string& tail) {
  std::string source = "word x;\nbegin\n";
  for (int k = 0; k < count; ++k) source += "  x = x + " + std::to_string(k % 1000) + ";\n";
  return source + tail + "end\n";
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Outcome {
  int status;
  std::optional<Msg> message;
  uint64_t line;
  uint32_t column;
  std::string line_text;
  std::string console_message;  // the console after its last progress text
  std::string output;           // PROG.ASM afterwards
  std::vector<std::string> files;

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "status " << o.status << " line " << o.line << " column " << o.column << " output "
             << o.output.size() << " bytes, " << o.files.size() << " files";
}

class WriteQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("veldrin-output-queue-" + std::to_string(getpid()));
    fs::create_directories(directory_);
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit_), 0);
    // A write past the limit fails with an error instead of ending the process.
    earlier_handler_ = signal(SIGXFSZ, SIG_IGN);
  }
  void TearDown() override {
    signal(SIGXFSZ, earlier_handler_);
    allow_output_thread(true);
    fs::remove_all(directory_);
  }

  // Compiles `source` over an old PROG.ASM with the process's writes
  // limited to `limit` bytes a file, on a thread or at once.
  Outcome compile_limited(const std::string& source, rlim_t limit, bool on_a_thread) {
    for (const auto& entry : fs::directory_iterator(directory_)) fs::remove(entry.path());
    std::ofstream(directory_ / "PROG.VLD", std::ios::binary) << source;
    std::ofstream(directory_ / "PROG.ASM", std::ios::binary) << OLD_OUTPUT;
    allow_output_thread(on_a_thread);
    CompileInput input;
    input.name = (directory_ / "prog").string();
    struct rlimit lowered = limit_;
    lowered.rlim_cur = limit;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    CompileResult result = compile(input);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit_), 0);
    Outcome outcome{result.status, result.message, result.line, result.column, result.line_text,
                    result.console.substr(result.console.rfind('\n') + 1), read_bytes(directory_ / "PROG.ASM"),
                    {}};
    for (const auto& entry : fs::directory_iterator(directory_)) outcome.files.push_back(entry.path().filename());
    std::sort(outcome.files.begin(), outcome.files.end());
    return outcome;
  }

  fs::path directory_;
  struct rlimit limit_ = {};
  sighandler_t earlier_handler_ = SIG_DFL;
};

TEST_F(WriteQueue, FailsWhereWritingAtOnceFails) {
  const int statements = 40000;  // about 3 MB of output, handed over in 192 KB blocks
  const std::string source = assignments(statements, "");
  const std::vector<std::string> files = {"PROG.ASM", "PROG.VLD"};
  // The first block, the second, blocks further on, and near the end.
  for (rlim_t limit : {rlim_t{0}, rlim_t{100'000}, rlim_t{200'000}, rlim_t{700'000}, rlim_t{1'500'000},
                       rlim_t{2'800'000}}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    Outcome at_once = compile_limited(source, limit, false);
    Outcome threaded = compile_limited(source, limit, true);
    EXPECT_EQ(threaded, at_once);
    EXPECT_EQ(at_once.status, 2);
    EXPECT_EQ(at_once.message, Msg::WRITE_ERROR);
    EXPECT_EQ(at_once.output, OLD_OUTPUT);
    EXPECT_EQ(at_once.files, files);
    if (limit < 2'000'000) {
      EXPECT_LT(at_once.line, static_cast<uint64_t>(statements));
    }
  }
}

// A write that failed before a compilation error is the error reported, at
// its own place, as the compilation would have stopped there.
TEST_F(WriteQueue, EarlierWriteErrorWinsOverALaterError) {
  const std::string source = assignments(40000, "  x = ;\n");
  Outcome at_once = compile_limited(source, 700'000, false);
  Outcome threaded = compile_limited(source, 700'000, true);
  EXPECT_EQ(threaded, at_once);
  EXPECT_EQ(at_once.message, Msg::WRITE_ERROR);
  EXPECT_LT(at_once.line, 40000u);
  // Without the limit the same source ends in its own error, and the partial
  // output takes the old one's place.
  Outcome unlimited = compile_limited(source, limit_.rlim_cur, true);
  EXPECT_EQ(unlimited.status, 2);
  EXPECT_NE(unlimited.message, Msg::WRITE_ERROR);
  EXPECT_EQ(unlimited.line, 40003u);
  EXPECT_GT(unlimited.output.size(), 2'000'000u);
}

}  // namespace
