// Token classes, comments, push back, the progress display and reading
// across the boundary of the blocks read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "decl/tables.h"
#include "front/console.h"
#include "front/diagnostics.h"
#include "front/reader.h"
#include "test_compilation.h"
#include "text/messages.h"

namespace {

namespace fs = std::filesystem;

class Lexer : public ::testing::Test {
 protected:
  void TearDown() override {
    console_set_sink({});
    fs::remove(path_);
  }

  void open_source(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
    DosFile file;
    ASSERT_TRUE(file.open_read(path_.string(), FileMode::TEXT));
    compilation_.restart();
    start_reading(reader(), std::move(file), "T.VLD");
    console_set_sink([&](std::string_view bytes) { console_.append(bytes); });
    console_.clear();
  }

  // Every token up to the end of the data.
  std::vector<std::string> tokens_of(const std::string& bytes) {
    open_source(bytes);
    std::vector<std::string> tokens;
    try {
      for (;;) tokens.push_back(next_token().text);
    } catch (const CompilerExit&) {
    }
    return tokens;
  }

  TestCompilation compilation_;
  fs::path path_ = fs::temp_directory_path() / ("veldrin-lexer-" + std::to_string(getpid()) + ".vld");
  std::string console_;
};

using Tokens = std::vector<std::string>;

TEST_F(Lexer, TokenClasses) {
  struct Case {
    const char* source;
    Tokens tokens;
  };
  // Only <=, >= and != are joined; <> and == stay two tokens each. Digits end where a letter
  // follows, but a name starting with an underscore may go on with digits. Comments nest, a
  // carriage return vanishes even inside a word, and the byte 1A ends the data.
  const Case cases[] = {
      {"12ab _12 1_ x", {"12", "ab", "_12", "1", "_", "x"}},
      {"<= >= != <> == ! < >", {"<=", ">=", "!=", "<", ">", "=", "=", "!", "<", ">"}},
      {"a/b */", {"a", "/", "b", "*", "/"}},
      {"a/*b*/c/ *d", {"a", "c", "/", "*", "d"}},
      {"/* outer /* inner */ still */ x", {"x"}},
      {"/* * / ** */ y", {"y"}},
      {"a // all of this\nb", {"a", "b"}},
      {"\f\x01 \xa6", {"\f", "\x01", "\xa6"}},
      {"\"'#@.,;:[]()", {"\"", "'", "#", "@", ".", ",", ";", ":", "[", "]", "(", ")"}},
      {"x\r\ny\r", {"x", "y"}},
      {"be\rgin", {"begin"}},
      {"a\x1a b", {"a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens_of(c.source), c.tokens) << c.source;
}

TEST_F(Lexer, EndOfDataInsideACommentIsAnError) {
  for (const char* source : {"/* open", "// last line", "/* /* */"}) {
    tokens_of(source);
    EXPECT_EQ(console_, "\n" + encode_cp866(message_text(Msg::END_OF_FILE))) << source;
  }
}

// Every token's text is padded with NULs to its first 16 bytes, whatever
// the token before it left there: operators after long names, a run read
// across the block boundary, a name of 15 and one of 16 characters.
TEST_F(Lexer, EveryTokenIsPaddedToItsKeyBytes) {
  std::string source = std::string(MAX_NAME, 'f') + " " + std::string(MAX_NAME + 1, 's') + " != ; x12 <= 7";
  source += std::string(READ_BUFFER_SIZE - 3 - source.size(), ' ') + "longname" + std::string(30, 'z') + " ab(";
  open_source(source);
  Tokens seen;
  try {
    for (;;) {
      const Token& token = next_token();
      seen.push_back(token.text);
      for (size_t i = seen.back().size(); i < TOKEN_KEY_BYTES; ++i) EXPECT_EQ(token.text[i], '\0') << seen.back();
    }
  } catch (const CompilerExit&) {
  }
  EXPECT_EQ(seen, (Tokens{std::string(MAX_NAME, 'f'), std::string(MAX_NAME + 1, 's'), "!=", ";", "x12", "<=", "7",
                          "longname" + std::string(30, 'z'), "ab", "("}));
}

// A literal word matches the token of exactly its text, compared as a
// literal (is) or as a word kept in a table (is_word).
TEST_F(Lexer, TokenMatchesOnlyItsWholeWord) {
  open_source("section sectio sections end endx e ;; <=");
  const Token& token = current_token();
  const bool as_section[] = {true, false, false};
  for (bool expected : as_section) {
    EXPECT_EQ(next_token().is("section"), expected) << token.text;
    EXPECT_EQ(token.is_word("section"), expected) << token.text;
  }
  const bool as_end[] = {true, false, false};
  for (bool expected : as_end) {
    EXPECT_EQ(next_token().is("end"), expected) << token.text;
    EXPECT_EQ(token.is_word("end"), expected) << token.text;
  }
  EXPECT_TRUE(next_token().is(";"));
  EXPECT_FALSE(token.is(";;"));
  EXPECT_TRUE(next_token().is(";"));
  EXPECT_FALSE(next_token().is("<"));
  EXPECT_TRUE(token.is("<="));
  EXPECT_TRUE(token.is_word("<="));
  EXPECT_FALSE(token.is_word("<"));
}

// A name ends at the first byte that is no ASCII letter, digit or "_",
// wherever that byte falls in the sixteen the scan reads at once: every byte
// value after names of lengths around the multiples of sixteen.
TEST_F(Lexer, EveryByteEndsANameOrContinuesIt) {
  for (size_t length : {1, 14, 15, 16, 17, 31, 32, 47}) {
    std::string name(length, 'n');
    for (int byte = 0; byte < 256; ++byte) {
      unsigned char c = static_cast<unsigned char>(byte);
      if (c == '\r') continue;  // dropped as the source is read
      bool continues = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      std::string source = name + static_cast<char>(c) + "q";
      compilation_.restart();
      start_reading_memory(reader(), source, "T.VLD");
      std::string first = next_token().text;
      EXPECT_EQ(first, continues ? name + static_cast<char>(c) + "q" : name) << "length " << length << ", byte " << byte;
    }
  }
}

TEST_F(Lexer, IdentifierLengthLimit) {
  EXPECT_EQ(tokens_of(std::string(63, 'a') + " b"), (Tokens{std::string(63, 'a'), "b"}));
  tokens_of(std::string(64, 'a'));
  EXPECT_EQ(console_, "\n" + encode_cp866(message_text(Msg::NAME_TOO_LONG)));
}

TEST_F(Lexer, PushBackRedeliversWithoutReading) {
  open_source("first\nsecond");
  EXPECT_STREQ(next_token().text, "first");
  push_back_token();
  EXPECT_STREQ(next_token().text, "first");
  EXPECT_EQ(reader().line_number, 1);
  EXPECT_EQ(console_, "");
  EXPECT_STREQ(next_token().text, "second");
  EXPECT_EQ(reader().line_number, 2);
}

TEST_F(Lexer, ProgressShowsEveryLineEndInPlace) {
  tokens_of("// one\n/* two\n */ three\n");
  EXPECT_EQ(console_, "\rT.VLD(2)\rT.VLD(3)\rT.VLD(4)\n" + encode_cp866(message_text(Msg::END_OF_FILE)));
}

// The line number is counted up in its text: every carry, up to a sixth
// digit, gives the number's own digits.
TEST_F(Lexer, ProgressCountsThroughEveryCarry) {
  const int lines = 120000;
  tokens_of(std::string(lines, '\n') + "x");
  std::string expected;
  for (int line = 2; line <= lines + 1; ++line) expected += "\rT.VLD(" + std::to_string(line) + ")";
  EXPECT_EQ(console_, expected + "\n" + encode_cp866(message_text(Msg::END_OF_FILE)));
}

TEST_F(Lexer, TokensCrossTheBlockBoundary) {
  // Each token starts a few bytes before the end of the first block read,
  // with CRs in and before it that the reader drops.
  struct Case {
    const char* text;
    Tokens tokens;
  };
  const Case cases[] = {
      {"across\r\rthe next", {"acrossthe", "next"}},
      {"12\r345 x", {"12345", "x"}},
      {"a_name_of\r_more_than_16 x", {"a_name_of_more_than_16", "x"}},
      {"1234567890\r1234567890 x", {"12345678901234567890", "x"}},
      {"  <\r= x", {"<=", "x"}},
      {"    \r\n/\r/ c\nx", {"x"}},
      {"    a/\r* c */x", {"a", "x"}},
      {"\n                                  x y", {"x", "y"}},
  };
  for (const Case& c : cases) {
    std::string source(READ_BUFFER_SIZE - 6, ' ');
    source += c.text;
    source.insert(100, "\r\r\r");
    EXPECT_EQ(tokens_of(source), c.tokens) << c.text;
  }
  // A mark that may pair with "=" ends the first block, and a whole block
  // follows: the mark is the token, whether or not "=" begins that block.
  const std::string full_block = " /*" + std::string(READ_BUFFER_SIZE, '*') + "*/ x";
  for (const char* mark : {"<", "!", ">"}) {
    std::string source = std::string(READ_BUFFER_SIZE - 1, ' ') + mark;
    EXPECT_EQ(tokens_of(source + full_block), (Tokens{mark, "x"})) << mark;
    EXPECT_EQ(tokens_of(source + "=" + full_block), (Tokens{std::string(mark) + "=", "x"})) << mark;
  }
  std::string comment = "/*" + std::string(READ_BUFFER_SIZE + 5000, '*') + "*/ after";
  EXPECT_EQ(tokens_of(comment), (Tokens{"after"}));
  std::string text(2 * READ_BUFFER_SIZE, 'c');
  EXPECT_EQ(tokens_of("// " + text + "\nafter"), (Tokens{"after"}));
  EXPECT_EQ(tokens_of("/* " + text + " /* */ " + text + "\n*/ after"), (Tokens{"after"}));
  EXPECT_EQ(console_, "\rT.VLD(2)\n" + encode_cp866("Конец файла\n"));
}

// Each literal is read after its opening token; what follows it must be the
// next token. A failure shows as its message.
TEST_F(Lexer, LiteralsAreReadRawAfterTheirOpeningToken) {
  auto message = [](Msg id) { return "\n" + encode_cp866(message_text(id)); };
  unsigned char text[4];
  auto character = [] { return std::string(1, static_cast<char>(read_character_literal())); };
  auto code = [] {
    return std::to_string(read_character_code());
  };
  auto string_of_four = [&](Msg when_full) {
    return [&text, when_full] { return std::to_string(read_string_literal(text, 4, when_full)); };
  };
  auto rest_of_line = [] {
    static std::string line;
    line.clear();
    read_rest_of_line([](std::string_view piece) { line.append(piece); });
    return line;
  };
  const std::string long_line(READ_BUFFER_SIZE + 100, 'm');
  const std::string long_source = " " + long_line + "\nx";
  struct Case {
    std::string source;
    std::function<std::string()> read;  // the literal's value as text
    std::string value;                   // or the message it ends with
  };
  const Case cases[] = {
      {" ' x", character, " "},
      {"'' x", character, "'"},
      {"ab", character, message(Msg::NO_QUOTE)},
      {"255 x", code, "255"},
      {"256", code, message(Msg::CONSTANT_TOO_LARGE)},
      {"/*\" x", string_of_four(Msg::STRING_TOO_LONG), "2"},
      {"abc\" x", string_of_four(Msg::STRING_TOO_LONG), "3"},
      {"abcd\"", string_of_four(Msg::STRING_TOO_LONG), message(Msg::STRING_TOO_LONG)},
      {"ab\r\ncd\"", string_of_four(Msg::OUT_OF_MEMORY), message(Msg::NO_DOUBLE_QUOTE)},
      {"ab", string_of_four(Msg::OUT_OF_MEMORY), message(Msg::END_OF_FILE)},
      {" \t mov  AX,1 ; x\r\nx", rest_of_line, "mov  AX,1 ; x"},
      {long_source, rest_of_line, long_line},
      {"nop", rest_of_line, message(Msg::END_OF_FILE)},
  };
  for (const Case& c : cases) {
    open_source(c.source);
    std::string got;
    try {
      got = c.read();
      EXPECT_STREQ(next_token().text, "x") << c.source.substr(0, 40);
    } catch (const CompilerExit&) {
      got = console_;
    }
    EXPECT_EQ(got, c.value) << c.source.substr(0, 40);
  }
}

TEST_F(Lexer, ABlockOfOnlyCarriageReturnsIsNotTheEnd) {
  // Dropping these bytes can leave a whole block with nothing to deliver; the reader must then
  // fetch more instead of reporting the end of the data.
  std::string source(9000, '\r');
  source += "x";
  EXPECT_EQ(tokens_of(source), (Tokens{"x"}));
}

}  // namespace
