// A replacing file leaves the old file whole until it is closed, and then
// the new bytes alone; a failed write, a discard, a destructor without close
// and a signal that ends the process leave the old file and no temporary
// name behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dos_file.h"

namespace {

namespace fs = std::filesystem;

const std::string OLD(10000, 'o');

void limit_file_size(rlim_t bytes) {
  struct rlimit limit = {bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

class Replacing : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("veldrin-dos-file-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    put(OLD);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void put(const std::string& bytes) {
    std::ofstream out(path_(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string content() {
    std::ifstream in(path_(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The names in the folder: the file alone once a replacement is over.
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path path_() const { return folder_ / "PROG.ASM"; }

  fs::path folder_;
};

TEST_F(Replacing, TheOldFileStaysWholeUntilTheNewOneIsClosed) {
  DosFile file;
  ASSERT_TRUE(file.create_replacing(path_().string(), FileMode::BINARY));
  ASSERT_TRUE(file.write_at(0, "ab", 2));
  ASSERT_TRUE(file.write_at(1, "B", 1));
  ASSERT_TRUE(file.write_at(6, "z", 1));
  EXPECT_EQ(file.seek(0, SeekFrom::END), 7);
  EXPECT_EQ(content(), OLD);
  EXPECT_EQ(entries().size(), 2u);  // the old file and the new one under its temporary name
  ASSERT_TRUE(file.close());
  EXPECT_EQ(content(), std::string("aB\0\0\0\0z", 7));
  EXPECT_EQ(entries(), std::vector<std::string>{"PROG.ASM"});
}

TEST_F(Replacing, TextModeWritesAndReadsItsOwnBytes) {
  DosFile file;
  ASSERT_TRUE(file.create_replacing(path_().string(), FileMode::TEXT));
  ASSERT_EQ(file.write("a\nb", 3), 3);
  ASSERT_EQ(file.seek(0, SeekFrom::START), 0);
  char buffer[64];
  EXPECT_EQ(file.read(buffer, sizeof buffer), 3);  // the CR is dropped on reading
  ASSERT_TRUE(file.close());
  EXPECT_EQ(content(), "a\r\nb");
}

// Every way a replacement can end unfinished leaves the old file as it was.
TEST_F(Replacing, AnUnfinishedReplacementLeavesTheOldFile) {
  struct Ending {
    const char* name;
    void (*end)(DosFile& file);
  };
  const Ending endings[] = {
      {"discarded", [](DosFile& file) { file.discard(); }},
      {"dropped without close", [](DosFile& file) { DosFile gone = std::move(file); }},
      {"a positioned write that failed, then closed",
       [](DosFile& file) {
         EXPECT_FALSE(file.write_at(INT64_MAX - 1, "x", 1));
         EXPECT_FALSE(file.close());
       }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    DosFile file;
    ASSERT_TRUE(file.create_replacing(path_().string(), FileMode::BINARY));
    ASSERT_TRUE(file.write_at(0, "new", 3));
    ending.end(file);
    EXPECT_EQ(content(), OLD);
    EXPECT_EQ(entries(), std::vector<std::string>{"PROG.ASM"});
  }
}

// A write the file system refuses (here the file-size limit, as a full disk
// would) ends in close() failing, and the old file is kept.
TEST_F(Replacing, AFailedWriteKeepsTheOldFile) {
  EXPECT_EXIT(
      {
        ::signal(SIGXFSZ, SIG_IGN);
        limit_file_size(100);
        DosFile file;
        if (!file.create_replacing(path_().string(), FileMode::BINARY)) std::_Exit(1);
        std::string bytes(1000, 'n');
        bool wrote = file.write(bytes.data(), bytes.size()) == 1000;
        bool closed = file.close();
        std::_Exit(!wrote && !closed ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(content(), OLD);
  EXPECT_EQ(entries(), std::vector<std::string>{"PROG.ASM"});
}

// Each signal a user or the system sends a running tool ends the process as
// before, with the new file removed first.
TEST_F(Replacing, ASignalThatEndsTheProcessRemovesTheNewFile) {
  for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGXFSZ}) {
    SCOPED_TRACE(signal_number);
    EXPECT_EXIT(
        {
          DosFile file;
          if (!file.create_replacing(path_().string(), FileMode::BINARY)) std::_Exit(1);
          if (!file.write_at(0, "new", 3)) std::_Exit(1);
          ::raise(signal_number);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(signal_number), "");
    EXPECT_EQ(content(), OLD);
    EXPECT_EQ(entries(), std::vector<std::string>{"PROG.ASM"});
  }
}

// A signal the program handles itself does not end it: the file being
// written stays, and it is put in place when closed (a timer's alarm arriving
// in the middle of a compilation made its .ASM vanish).
TEST_F(Replacing, AHandledSignalKeepsTheNewFile) {
  static volatile sig_atomic_t alarms = 0;
  struct sigaction counting = {}, before = {};
  counting.sa_handler = [](int) { alarms = alarms + 1; };
  sigemptyset(&counting.sa_mask);
  ASSERT_EQ(::sigaction(SIGALRM, &counting, &before), 0);
  {
    DosFile file;
    ASSERT_TRUE(file.create_replacing(path_().string(), FileMode::BINARY));
    ASSERT_TRUE(file.write_at(0, "new", 3));
    ::raise(SIGALRM);
    ASSERT_TRUE(file.write_at(3, " file", 5));
    EXPECT_TRUE(file.close());
  }
  ::sigaction(SIGALRM, &before, nullptr);
  EXPECT_EQ(alarms, 1);
  EXPECT_EQ(content(), "new file");
  EXPECT_EQ(entries(), std::vector<std::string>{"PROG.ASM"});
}

// After closing, the signals are handled as before the file was created.
TEST_F(Replacing, ClosingGivesTheSignalsBack) {
  struct sigaction before = {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  {
    DosFile file;
    ASSERT_TRUE(file.create_replacing(path_().string(), FileMode::BINARY));
    struct sigaction during = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &during), 0);
    EXPECT_NE(during.sa_handler, before.sa_handler);
    ASSERT_TRUE(file.close());
  }
  struct sigaction after = {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(Replacing, WhereTheNewFileGoes) {
  // A name matched without regard to case replaces the file found.
  ASSERT_TRUE(write_file_atomically((folder_ / "prog.asm").string(), "lower"));
  EXPECT_EQ(content(), "lower");
  // A symbolic link keeps pointing at its target, which is replaced.
  fs::create_symlink("PROG.ASM", folder_ / "LINK.ASM");
  ASSERT_TRUE(write_file_atomically((folder_ / "LINK.ASM").string(), "linked"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "LINK.ASM"));
  EXPECT_EQ(content(), "linked");
  // A directory in the way is no file to replace; nor is a folder missing.
  fs::create_directory(folder_ / "DIR.ASM");
  DosFile file;
  EXPECT_FALSE(file.create_replacing((folder_ / "DIR.ASM").string(), FileMode::BINARY));
  EXPECT_FALSE(write_file_atomically((folder_ / "no" / "X.COM").string(), "x"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"DIR.ASM", "LINK.ASM", "PROG.ASM"}));
}

// What is no regular file (a device, here a FIFO, which opens for reading
// and writing at once) is written to, never replaced.
TEST_F(Replacing, AFifoIsWrittenNeverReplaced) {
  fs::path fifo = folder_ / "PIPE.ASM";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(write_file_atomically(fifo.string(), "piped"));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(entries(), (std::vector<std::string>{"PIPE.ASM", "PROG.ASM"}));
}

}  // namespace

// A seek to 2 GB or beyond fails and leaves the position where it was, so
// that the next write does not land out there.
TEST_F(Replacing, ASeekPastTwoGigabytesLeavesThePosition) {
  DosFile file;
  ASSERT_TRUE(file.create_replacing(path_().string(), FileMode::BINARY));
  ASSERT_EQ(file.write("new", 3), 3);
  EXPECT_EQ(file.seek(int64_t{1} << 31, SeekFrom::START), -1);
  EXPECT_EQ(file.seek(0, SeekFrom::CURRENT), 3);
  ASSERT_EQ(file.write("!", 1), 1);
  ASSERT_TRUE(file.close());
  EXPECT_EQ(content(), "new!");
}
