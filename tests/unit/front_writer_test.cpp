// Line layout, jumps and the patch protocol of the assembly writer().
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "front/writer.h"
#include "test_compilation.h"
#include "writer_placeholders.h"

namespace {

namespace fs = std::filesystem;

// Each test writes lines through the global writer into a temporary file and compares the file's
// exact bytes, so prefixes, CR LF pairs and patched positions all count. SetUp starts the writer
// on a new file, and written() ends the output before reading it back, so nothing can be emitted
// after it without another SetUp.
class Writer : public ::testing::Test {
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
  fs::path path_ = fs::temp_directory_path() / ("veldrin-writer-" + std::to_string(getpid()) + ".asm");
};

TEST_F(Writer, LinesHaveTheirPrefixAndCrLf) {
  EXPECT_EQ(seek_output_end(), 0);
  emit_line(12, "nop");
  // An 8-byte prefix, 3 bytes of text and CR LF make 13.
  EXPECT_EQ(seek_output_end(), 13);
  emit_line(0, "nop");
  emit_line(0, "");
  emit_line(65535, "x");
  emit_line(100, "y");
  EXPECT_EQ(written(), "@00012: nop\r\n        nop\r\n        \r\n@65535: x\r\n@00100: y\r\n");
}

TEST_F(Writer, LineRewrittenInPlace) {
  emit_line(0, "first");
  OutputPosition jump = write_placeholder();
  // The placeholder line takes 8 + 14 + 2 = 24 bytes, the CR LF included.
  EXPECT_EQ(seek_output_end(), jump + 24);
  emit_line(0, "after");
  rewrite_placeholder(jump, 37);
  // No seek comes before this line: rewrite_placeholder itself leaves the output at its end.
  emit_line(0, "appended");
  EXPECT_EQ(written(), "        first\r\n        jmp     @00037\r\n        after\r\n        appended\r\n");
}

TEST_F(Writer, SeekOutputGivesPositionsAsStored) {
  emit_line(0, "a");
  OutputPosition patched = seek_output_end();
  emit_line(0, "sub     SP,00000");
  emit_line(0, "b");
  seek_output(patched);
  // The new text is as long as the old, so the line after it stays intact. Seeking to the end
  // afterwards gives 48, the same three lines as before the patch.
  emit_line(0, "sub     SP,00042");
  EXPECT_EQ(seek_output_end(), 11 + 26 + 11);
  EXPECT_EQ(written(), "        a\r\n        sub     SP,00042\r\n        b\r\n");
}

TEST_F(Writer, LongTextsAreWrittenWhole) {
  std::string text(5000, 'x');
  emit_line(0, text);
  EXPECT_EQ(written(), "        " + text + "\r\n");
}

TEST_F(Writer, LongLinesGoInPiecesOfAnyLength) {
  std::string piece(100000, 'x');
  emit_line(0, "a");
  begin_long_line(7);
  for (int i = 0; i < 4; ++i) add_to_long_line(piece);
  // The line feed inside the piece is stored as CR LF, and the text after it gets no prefix.
  add_to_long_line("y\nz");
  end_long_line();
  emit_line(0, "b");
  std::string text;
  for (int i = 0; i < 4; ++i) text += piece;
  EXPECT_EQ(written(), "        a\r\n@00007: " + text + "y\r\nz\r\n        b\r\n");
}

// A line not ended when the output closes is cut off, whether it is still in
// memory or has already gone to the file.
TEST_F(Writer, ALongLineNotEndedIsDropped) {
  for (size_t length : {size_t{10}, 2 * WRITER_BUFFER_SIZE}) {
    // written() has closed the previous round's output, so each length needs a newly created file.
    // The first round simply replaces the one the fixture opened.
    SetUp();
    emit_line(0, "a");
    begin_long_line(0);
    add_to_long_line(std::string(length, 'x'));
    EXPECT_EQ(written(), "        a\r\n") << length;
  }
}

}  // namespace
