// A file created over an old one ends exactly as a freshly created one:
// shorter output, gaps, reads and seeks from the end never show old bytes,
// and the source file itself is emptied at once. A signal that ends the
// process leaves the new bytes' beginning, never new bytes and an old tail.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dos/dos_file.h"

namespace {

namespace fs = std::filesystem;

class CreateOver : public ::testing::Test {
 protected:
  void SetUp() override { put(std::string(10000, 'o')); }
  void TearDown() override { fs::remove(path_); }

  void put(const std::string& bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string content() {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path path_ = fs::temp_directory_path() / ("veldrin-dos-file-" + std::to_string(getpid()) + ".asm");
  DosFile no_source_;
};

TEST_F(CreateOver, EndsWithTheNewBytesOnly) {
  DosFile file;
  ASSERT_TRUE(file.create_over(path_.string(), FileMode::BINARY, no_source_));
  ASSERT_TRUE(file.write_at(0, "new", 3));
  ASSERT_TRUE(file.write_at(1, "E", 1));
  ASSERT_TRUE(file.close());
  EXPECT_EQ(content(), "nEw");
}

TEST_F(CreateOver, AGapReadsAsZerosAndTheEndIsTheNewOne) {
  DosFile file;
  ASSERT_TRUE(file.create_over(path_.string(), FileMode::BINARY, no_source_));
  ASSERT_TRUE(file.write_at(0, "ab", 2));
  ASSERT_TRUE(file.write_at(6, "z", 1));
  EXPECT_EQ(file.seek(0, SeekFrom::END), 7);
  ASSERT_TRUE(file.close());
  EXPECT_EQ(content(), std::string("ab\0\0\0\0z", 7));
}

TEST_F(CreateOver, SequentialWritesAndReadsSeeNoOldBytes) {
  DosFile file;
  ASSERT_TRUE(file.create_over(path_.string(), FileMode::TEXT, no_source_));
  ASSERT_EQ(file.write("a\nb", 3), 3);
  ASSERT_EQ(file.seek(0, SeekFrom::START), 0);
  char buffer[64];
  EXPECT_EQ(file.read(buffer, sizeof buffer), 3);  // the CR is dropped on reading
  ASSERT_TRUE(file.close());
  EXPECT_EQ(content(), "a\r\nb");
}

TEST_F(CreateOver, TheSourceItselfIsEmptiedAtOnce) {
  DosFile source;
  ASSERT_TRUE(source.open_read(path_.string(), FileMode::TEXT));
  DosFile file;
  ASSERT_TRUE(file.create_over(path_.string(), FileMode::BINARY, source));
  char buffer[64];
  EXPECT_EQ(source.read(buffer, sizeof buffer), 0);
  ASSERT_TRUE(file.close());
  EXPECT_EQ(content(), "");
}

TEST_F(CreateOver, AFileNotThereIsCreated) {
  fs::remove(path_);
  DosFile file;
  ASSERT_TRUE(file.create_over(path_.string(), FileMode::BINARY, no_source_));
  ASSERT_TRUE(file.write_at(0, "x", 1));
  ASSERT_TRUE(file.close());
  EXPECT_EQ(content(), "x");
}

// Each signal a user or the system sends a running compiler ends the
// process as before, with the old tail cut first.
TEST_F(CreateOver, ASignalThatEndsTheProcessCutsTheOldTailFirst) {
  for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGXFSZ}) {
    SCOPED_TRACE(signal_number);
    put(std::string(10000, 'o'));
    EXPECT_EXIT(
        {
          DosFile file;
          if (!file.create_over(path_.string(), FileMode::BINARY, no_source_)) std::_Exit(1);
          if (!file.write_at(0, "new", 3)) std::_Exit(1);
          ::raise(signal_number);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(signal_number), "");
    EXPECT_EQ(content(), "new");
  }
}

// After closing, the signals are handled as before the file was opened.
TEST_F(CreateOver, ClosingGivesTheSignalsBack) {
  struct sigaction before = {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  {
    DosFile file;
    ASSERT_TRUE(file.create_over(path_.string(), FileMode::BINARY, no_source_));
    struct sigaction during = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &during), 0);
    EXPECT_NE(during.sa_handler, before.sa_handler);
    ASSERT_TRUE(file.close());
  }
  struct sigaction after = {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// Only one file at a time holds the guard: a second one is truncated at once.
TEST_F(CreateOver, ASecondFileIsTruncatedAtOnce) {
  fs::path second = path_.string() + ".2";
  { std::ofstream(second, std::ios::binary) << std::string(100, 'o'); }
  DosFile first;
  ASSERT_TRUE(first.create_over(path_.string(), FileMode::BINARY, no_source_));
  DosFile other;
  ASSERT_TRUE(other.create_over(second.string(), FileMode::BINARY, no_source_));
  EXPECT_EQ(fs::file_size(second), 0u);
  ASSERT_TRUE(other.close());
  ASSERT_TRUE(first.close());
  fs::remove(second);
}

}  // namespace
