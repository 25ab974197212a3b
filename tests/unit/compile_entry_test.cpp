// compile(): the outcome as data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compile.h"
#include "front/cp866.h"

namespace fs = std::filesystem;

namespace {

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class CompileEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("compile_entry_" + std::to_string(getpid()));
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  // Writes NAME.VLD and compiles "DIR/name".
  CompileResult compile_source(const std::string& name, const std::string& source) {
    std::ofstream(directory_ / (name + ".VLD"), std::ios::binary) << source;
    CompileInput input;
    input.name = (directory_ / name).string();
    return compile(input);
  }

  fs::path directory_;
};

struct ErrorCase {
  const char* source;
  Msg message;
  uint32_t line;
  uint32_t column;
  const char* line_text;
};

TEST_F(CompileEntryTest, ErrorGivesItsMessageLineColumnAndText) {
  const ErrorCase cases[] = {
      {"begin\n  x = 1;\nend\n", Msg::NO_IDENTIFIER, 2, 3, "  x = 1;"},
      {"begin\r\n\tword w = 70000;\r\nend\r\n", Msg::CONSTANT_TOO_LARGE, 2, 11, "\tword w = 70000;"},
      {"begin\n  word w;\n", Msg::END_OF_FILE, 3, 1, ""},
      {"define @s \"abc\nbegin end\n", Msg::NO_DOUBLE_QUOTE, 1, 11, "define @s \"abc"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    CompileResult result = compile_source("error", c.source);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.column, c.column);
    EXPECT_EQ(result.line_text, c.line_text);
    EXPECT_TRUE(result.console.ends_with("\n" + encode_cp866(message_text(c.message))));
  }
}

TEST_F(CompileEntryTest, UndefinedFunctionNamesItAsTheMessageSubject) {
  CompileResult result = compile_source("undef", "void f();\nbegin\n  f();\nend\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.message, Msg::FUNCTION_UNDEFINED);
  EXPECT_EQ(result.message_subject, "f");
  EXPECT_TRUE(result.console.ends_with("\nf" + encode_cp866(message_text(Msg::FUNCTION_UNDEFINED))));
}

TEST_F(CompileEntryTest, MissingSourceIsStatusOneWithoutOutput) {
  CompileInput input;
  input.name = (directory_ / "absent").string();
  CompileResult result = compile(input);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.message, Msg::CANNOT_OPEN);
  EXPECT_EQ(result.console, encode_cp866(message_text(Msg::CANNOT_OPEN)));
  EXPECT_TRUE(result.output_path.empty());
  EXPECT_FALSE(fs::exists(directory_ / "ABSENT.ASM"));
}

// A compilation starts from the initial state whatever ran before it: the
// second program's labels, data offsets and console are what they are alone.
TEST_F(CompileEntryTest, CompilationsOneAfterAnotherShareNothing) {
  const std::string program = "word a, b;\nvoid f() end\nbegin\n  b = 2;\n  f();\nend\n";
  CompileResult alone = compile_source("first", program);
  std::string expected_output = read_bytes(alone.output_path);
  compile_source("other", "struct s word w; end\ns many[100];\nvoid g(word x) end\nbegin\n  g(1);\n");
  CompileResult again = compile_source("first", program);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.console, alone.console);
  EXPECT_EQ(read_bytes(again.output_path), expected_output);
}

TEST_F(CompileEntryTest, ConsoleSinkTakesTheBytesInsteadOfTheResult) {
  CompileResult gathered = compile_source("sink", "begin\n\n\nend\n");
  std::string taken;
  CompileInput input;
  input.name = (directory_ / "sink").string();
  input.console = [&](std::string_view bytes) { taken.append(bytes); };
  CompileResult result = compile(input);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.console.empty());
  EXPECT_EQ(taken, gathered.console);
  EXPECT_NE(taken.find("SINK.VLD(4)"), std::string::npos);
}

}  // namespace
