// The writer's tail in memory against a plain model of the file: lines
// appended, jumps patched near and far behind the end (also over bytes that
// have already gone to the file, and across the point where the file ends and
// the tail begins), and lines longer than the whole tail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "front/writer.h"
#include "test_compilation.h"
#include "writer_placeholders.h"

namespace {

namespace fs = std::filesystem;

// The output file as the protocol defines it: bytes at a position.
struct FileModel {
  std::string bytes;
  size_t cursor = 0;

  void write(const std::string& data) {
    if (bytes.size() < cursor + data.size()) bytes.resize(cursor + data.size());
    bytes.replace(cursor, data.size(), data);
    cursor += data.size();
  }
  void line(uint16_t label, const std::string& text) {
    std::string prefix = "        ";
    if (label != 0) prefix = "@" + std::string(5 - std::to_string(label).size(), '0') + std::to_string(label) + ": ";
    write(prefix + text + "\r\n");
  }
};

// Where two outputs first differ (their common length when one is a prefix
// of the other); npos when they are equal. Large outputs are compared this
// way rather than printed whole.
size_t first_difference(const std::string& a, const std::string& b) {
  if (a == b) return std::string::npos;
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

class WriterTail : public ::testing::Test {
 protected:
  void SetUp() override {
    compilation_.restart();
    DosFile file;
    ASSERT_TRUE(file.create(path_.string(), FileMode::TEXT));
    start_writing(writer(), std::move(file));
  }
  void TearDown() override { fs::remove(path_); }

  std::string written() {
    EXPECT_TRUE(close_output());
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

  TestCompilation compilation_;
  fs::path path_ = fs::temp_directory_path() / ("veldrin-writer-tail-" + std::to_string(getpid()) + ".asm");
};

TEST_F(WriterTail, RandomLinesAndPatchesMatchTheModel) {
  std::mt19937 random(20261224);
  FileModel model;
  std::vector<int64_t> sites;
  const int64_t end_of_tail_memory = static_cast<int64_t>(WRITER_BUFFER_SIZE);
  bool patched_far_back = false;
  emit_line(0, "code    segment");  // position 0 is never a patch site: 0 means the end
  model.line(0, "code    segment");
  for (int step = 0; step < 60000; ++step) {
    unsigned choice = random() % 100;
    if (choice < 70) {
      uint16_t label = random() % 4 == 0 ? static_cast<uint16_t>(1 + random() % 65535) : 0;
      std::string text(random() % 60, static_cast<char>('a' + random() % 26));
      emit_line(label, text);
      model.line(label, text);
    } else if (choice < 90 || sites.empty()) {
      OutputPosition jump = write_placeholder();
      ASSERT_EQ(jump, static_cast<int64_t>(model.bytes.size()));
      sites.push_back(jump);
      model.line(0, "jmp     @00000");
    } else {
      int64_t site = sites[random() % sites.size()];
      if (static_cast<int64_t>(model.bytes.size()) - site > end_of_tail_memory) patched_far_back = true;
      uint16_t label = static_cast<uint16_t>(1 + random() % 65535);
      rewrite_placeholder(site, label);
      model.cursor = static_cast<size_t>(site);
      std::string digits = std::to_string(label);
      model.line(0, "jmp     @" + std::string(5 - digits.size(), '0') + digits);
      model.cursor = model.bytes.size();
    }
    ASSERT_EQ(seek_output_end(), static_cast<int64_t>(model.bytes.size())) << "step " << step;
  }
  EXPECT_TRUE(patched_far_back);
  EXPECT_EQ(first_difference(written(), model.bytes), std::string::npos);
}

TEST_F(WriterTail, LongLinesAndPatchesAroundThem) {
  FileModel model;
  emit_line(0, "code    segment");
  model.line(0, "code    segment");
  OutputPosition before = write_placeholder();
  model.line(0, "jmp     @00000");
  std::string long_text(WRITER_BUFFER_SIZE + 1000, 'x');
  emit_line(7, long_text);
  model.line(7, long_text);
  OutputPosition after = seek_output_end();
  emit_line(0, "sub     SP,00000");
  model.line(0, "sub     SP,00000");
  emit_line(0, long_text);
  model.line(0, long_text);
  emit_line(0, "nop");
  model.line(0, "nop");

  rewrite_placeholder(before, 12345);
  seek_output(after);
  emit_line(0, "sub     SP,00042");
  seek_output_end();
  emit_line(0, "end");
  model.cursor = static_cast<size_t>(before);
  model.line(0, "jmp     @12345");
  model.cursor = static_cast<size_t>(after);
  model.line(0, "sub     SP,00042");
  model.cursor = model.bytes.size();
  model.line(0, "end");
  EXPECT_EQ(first_difference(written(), model.bytes), std::string::npos);
}

// Indented lines up to `position`, each at least 10 bytes long.
void fill_to(FileModel& model, int64_t position) {
  while (static_cast<int64_t>(model.bytes.size()) < position) {
    int64_t left = position - static_cast<int64_t>(model.bytes.size());
    std::string text(static_cast<size_t>(left > 110 ? 90 : left - 10), 'f');
    emit_line(0, text);
    model.line(0, text);
  }
}

TEST_F(WriterTail, PatchAcrossFileEndAndTailStart) {
  // When the tail is full, all but its last WRITER_KEPT_BYTES go to the file:
  // fill it exactly, with a jump placed across that cut.
  FileModel model;
  const int64_t cut = static_cast<int64_t>(WRITER_BUFFER_SIZE - WRITER_KEPT_BYTES);
  fill_to(model, cut - 12);
  OutputPosition jump = write_placeholder();
  model.line(0, "jmp     @00000");
  fill_to(model, static_cast<int64_t>(WRITER_BUFFER_SIZE));
  emit_line(0, "past the full tail");
  model.line(0, "past the full tail");
  rewrite_placeholder(jump, 4711);
  model.cursor = static_cast<size_t>(jump);
  model.line(0, "jmp     @04711");
  model.cursor = model.bytes.size();
  emit_line(0, "end");
  model.line(0, "end");
  EXPECT_EQ(first_difference(written(), model.bytes), std::string::npos);
}

TEST_F(WriterTail, LineFeedsInsideATextAreStoredAsCrLf) {
  begin_long_line(0);
  add_to_long_line("a\nb");
  end_long_line();
  OutputPosition site = seek_output_end();
  EXPECT_EQ(site, 8 + 4 + 2);
  emit_line(0, "c");
  seek_output(site);
  emit_line(0, "d");
  EXPECT_EQ(written(), "        a\r\nb\r\n        d\r\n");
}

}  // namespace
