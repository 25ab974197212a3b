// The readable console library: the compiler's line counting, finding the message and its line in a console, and the asm
// statement an output line came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/asm_origin.h"
#include "console/console_reading.h"
#include "console/source_lines.h"
#include "console/source_text.h"
#include "text/cp866.h"

namespace {

// Console texts, sources and assembly are built by hand and passed straight to the library, so no
// compiler runs here. cp866() encodes a message taken from the message table, which keeps the
// input and the expected entry in step. The tests go from counting lines, through finding and
// explaining a message, to matching an assembly line with the asm statement behind it.
std::string cp866(Msg id) { return encode_cp866(message_text(id)); }

}  // namespace

TEST(SourceLines, CountsLinesAsTheCompilerDoes) {
  // A carriage return is dropped wherever it stands, so "tw\ro" becomes "two". The byte 1Ah ends
  // the source: "four" is the last line and both "lost" are ignored.
  std::string source = "one\r\ntw\ro\n\nfour\x1Alost\nlost\n";
  EXPECT_EQ(compiler_lines(source), (std::vector<std::string>{"one", "two", "", "four"}));
  EXPECT_EQ(compiler_line("a\nb\n", 3), "");  // behind the last line feed
  EXPECT_EQ(compiler_line("a\nb\n", 4), std::nullopt);
  EXPECT_EQ(compiler_line("a\nb\n", 0), std::nullopt);
}

TEST(ConsoleReading, FindsTheMessageAndTheLineItIsAbout) {
  struct Case {
    std::string console;
    const MessageEntry* message;
    int line;
  };
  const Case cases[] = {
      {"\rP.VLD(2)\rP.VLD(3)\n", nullptr, 0},                                   // compiled
      {"\rP.VLD(2)\rP.VLD(13)\n" + cp866(Msg::NO_SEMICOLON), &message_entry(Msg::NO_SEMICOLON), 13},
      {"\n" + cp866(Msg::UNDEFINED_NAME), &message_entry(Msg::UNDEFINED_NAME), 1},  // line 1 shows no progress
      {cp866(Msg::CANNOT_OPEN), &message_entry(Msg::CANNOT_OPEN), 0},           // no line end before it
      {"\rLONGFILENAME(4)\nfrob" + cp866(Msg::FUNCTION_UNDEFINED), &message_entry(Msg::FUNCTION_UNDEFINED), 4},
      // "Не опpеделено" must not be taken for the end of a longer message.
      {"\rP.VLD(2)\n" + cp866(Msg::NOT_DEFINED), &message_entry(Msg::NOT_DEFINED), 2},
  };
  for (const Case& c : cases) {
    ConsoleReading reading = read_console(c.console);
    // This compares pointers, so read_console must return the table's own entry, not a copy.
    EXPECT_EQ(reading.message, c.message) << c.console;
    EXPECT_EQ(reading.line, c.line) << c.console;
  }
}

TEST(ConsoleReading, ReadableFormAddsMeaningAndLine) {
  // "\xAF\xA5\xE0" is no UTF-8: it is read as CP866.
  std::string source = "begin\n  x = 1; // \xAF\xA5\xE0\n";
  EXPECT_EQ(readable_console("\rP.VLD(2)\n" + cp866(Msg::NO_IDENTIFIER), source, "dir/p.vld"),
            std::string("\rP.VLD(2)\n") + message_text(Msg::NO_IDENTIFIER) + "Identifier expected\n" +
                "dir/p.vld:2:   x = 1; // пер\n");
  // A message without its own line end gets one before the explanation.
  EXPECT_EQ(console_explanation("\rP.VLD(3)\nf" + cp866(Msg::FUNCTION_UNDEFINED), "a\nb\nend\n", "p.vld"),
            std::string("\n") + message_entry(Msg::FUNCTION_UNDEFINED).english + "\np.vld:3: end\n");
  EXPECT_EQ(console_explanation(cp866(Msg::CANNOT_OPEN), "", "p.vld"), "Cannot open file\n");
  EXPECT_EQ(readable_console("\rP.VLD(2)\n", "a\nb\n", "p.vld"), "\rP.VLD(2)\n");
}

TEST(AsmOrigin, ScansStatementsWithTheLexersRules) {
  std::string source =
      "/* asm one /* asm two */ asm three */ asm \t four\n"
      "word x; // asm five\n"
      "begin x = \"asm six\"; y = 'a'; asm seven\n"
      "  z = '''; asm   eight ; with a comment\n"
      "  basm nine; asm_ten; asm\n"
      "end\n";
  std::vector<AsmStatement> found = asm_statements(source);
  std::vector<std::pair<int, std::string>> got;
  for (const AsmStatement& s : found) got.emplace_back(s.line, s.text);
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{
                     {1, "four"}, {3, "seven"}, {4, "eight ; with a comment"}, {5, ""}}));
}

TEST(AsmOrigin, MapsAnOutputLineToItsStatement) {
  std::string source =
      "begin\n"
      "  asm nop\n"
      "  asm mov     AX,4C00H\n"
      "  asm nop\n"
      "end\n";
  std::string assembly =
      "        code    segment\r\n"
      "        nop\r\n"
      "        mov     AX,4C00H\r\n"
      "        nop\r\n"
      "        mov     AX,4C00H\r\n"  // the compiler's own exit
      "@65535: db      \"x\",0\r\n";
  struct Case {
    int assembly_line;
    int source_line;  // 0: none
  };
  for (Case c : {Case{2, 2}, Case{4, 4}, Case{3, 3}, Case{5, 3}, Case{1, 0}, Case{6, 0}, Case{7, 0}}) {
    std::optional<AsmStatement> origin = asm_origin(source, assembly, c.assembly_line);
    EXPECT_EQ(origin ? origin->line : 0, c.source_line) << "assembly line " << c.assembly_line;
  }
}

TEST(ConsoleReading, SplitsTheProgressFromTheMessage) {
  struct Case {
    std::string console;
    size_t progress_end;
    size_t message_start;
  };
  const size_t none = std::string_view::npos;
  const Case cases[] = {
      {"", 0, none},
      {"\rP.VLD(2)\rP.VLD(3)", 18, none},  // the line end has not come yet
      {"\rP.VLD(2)\nerr", 9, 10},
      {"\nerr", 0, 1},                      // an error on line 1 shows no progress
      {cp866(Msg::CANNOT_OPEN), 0, 0},      // a message alone
  };
  for (const Case& c : cases) {
    ConsoleParts parts = split_console(c.console);
    EXPECT_EQ(parts.progress_end, c.progress_end) << c.console;
    EXPECT_EQ(parts.message_start, c.message_start) << c.console;
    // Read as it arrives, a byte at a time, each split taking up where the
    // one before left the progress: the same parts at the end.
    ConsoleParts growing{0, none};
    for (size_t length = 1; length <= c.console.size(); ++length)
      growing = split_console(std::string_view(c.console).substr(0, length), growing.progress_end);
    if (c.console.empty()) continue;
    EXPECT_EQ(growing.progress_end, c.progress_end) << c.console;
    EXPECT_EQ(growing.message_start, c.message_start) << c.console;
  }
}

TEST(SourceText, TellsUtf8FromOtherBytes) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"plain", true},
      {"\xD1\x81\xD1\x87\xD1\x91\xD1\x82", true},  // "счёт"
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", true},      // a three- and a four-byte character
      {"\xAF\xA5\xE0", false},                       // CP866 "пер"
      {"\xD1", false},                                // cut short
      {"\xC0\xAF", false},                            // overlong
      {"\xED\xA0\x80", false},                        // a surrogate
      {"\xF4\x90\x80\x80", false},                    // above 10FFFFh
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
  EXPECT_EQ(displayed_source_line("\xAF\xA5\xE0"), "пер");
  EXPECT_EQ(displayed_source_line("счёт"), "счёт");
}

// A line longer than the width is cut to a window around the point, with
// "..." where it was cut, and the point's place in the window.
TEST(SourceText, ShowsALongLineAsAWindow) {
  std::string digits;
  for (int i = 0; i < 300; ++i) digits += static_cast<char>('0' + i % 10);
  struct Case {
    size_t column;
    std::string text;
    size_t shown;
  };
  const Case cases[] = {
      {0, digits.substr(0, 94) + "...", 0},
      {10, digits.substr(0, 94) + "...", 10},
      {150, "..." + digits.substr(102, 94) + "...", 51},
      {300, "..." + digits.substr(206), 97},
  };
  for (const Case& c : cases) {
    LineWindow window = window_around(digits, c.column);
    EXPECT_EQ(window.text, c.text) << c.column;
    EXPECT_EQ(window.column_shown, c.shown) << c.column;
    EXPECT_LE(window.text.size(), SHOWN_LINE_WIDTH);
    if (c.shown > 0) {
      EXPECT_EQ(window.text[c.shown - 1], digits[c.column - 1]) << c.column;
    }
  }
  // A short line stays whole, and characters are counted, not bytes.
  EXPECT_EQ(window_around("счёт", 3).text, "счёт");
  EXPECT_EQ(window_around("счёт", 3).column_shown, 3u);
  std::string cyrillic;
  for (int i = 0; i < 150; ++i) cyrillic += "ж";
  EXPECT_EQ(characters_before(window_around(cyrillic, 0).text, std::string::npos), 97u);
}
