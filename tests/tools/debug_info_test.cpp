// The debug information's lookups and its JSON: addresses to lines and back
// on a small hand-made table (a head, one function with its frame set-up,
// the main program), and a text read back as written or refused whole.
#include <gtest/gtest.h>

#include "debuginfo/debug_info.h"
#include "debuginfo/debug_info_json.h"

namespace {

using debug_info::DebugInfo;

// .ASM lines: the head (line 1 of the source), f's set-up (3 lines from
// 103h), f's body on source lines 3 and 4, a blank, main's set-up and body
// on line 8, then the strings.
DebugInfo sample() {
  DebugInfo info;
  info.source = "P.VLD";
  info.strings = 0x11A;
  info.asm_lines = {{1, 0x100, 3}, {2, 0x103, 1}, {2, 0x104, 2}, {2, 0x106, 3}, {3, 0x109, 3},
                    {3, 0x10C, 2}, {4, 0x10E, 1}, {4, 0x10F, 0}, {8, 0x10F, 1}, {8, 0x110, 2},
                    {8, 0x112, 3}, {8, 0x115, 5}, {8, 0x11A, 4}};
  debug_info::Function f;
  f.name = "f";
  f.line = 2;
  f.address = 0x103;
  f.body = 0x109;
  f.end = 0x10F;
  f.parameters = {{"a", "word", 0, {}, 4, 2, 2, 0, 0}};
  f.locals = {{"grid", "byte", 0, {3, 4}, -12, 12, 3, 4, 0}};
  debug_info::Function main;
  main.main = true;
  main.line = 7;
  main.address = 0x10F;
  main.body = 0x115;
  main.end = 0x11A;
  info.functions = {f, main};
  info.types = {{"word", 2, false, {}}, {"pair", 3, true, {{"low", "byte", 0, {}, 0, 1, 0, 0, 0}, {"high", "word", 0, {}, 1, 2, 0, 0, 1}}}};
  info.globals = {{"g", "pair", 1, {}, 0, 4, 5, 0, 0}};
  return info;
}

TEST(DebugInfoIndex, AddressesToLinesAndBack) {
  DebugInfo info = sample();
  debug_info::Index index(info);
  struct { uint32_t address, asm_line, source_line; } places[] = {
      {0x100, 1, 1}, {0x102, 1, 1}, {0x104, 3, 2}, {0x10B, 5, 3}, {0x10E, 7, 4}, {0x110, 10, 8}, {0x11D, 13, 8}, {0x11E, 0, 0}};
  for (const auto& p : places) {
    EXPECT_EQ(index.asm_line_at(p.address), p.asm_line) << std::hex << p.address;
    EXPECT_EQ(index.source_line_at(p.address), p.source_line) << std::hex << p.address;
  }
  // A line's code begins after its function's frame set-up; the set-up
  // itself begins no line.
  EXPECT_EQ(index.line_address(3), 0x109u);
  EXPECT_EQ(index.line_address(4), 0x10Eu);
  EXPECT_EQ(index.line_address(8), 0x115u);
  EXPECT_FALSE(index.line_address(2));
  EXPECT_FALSE(index.line_address(1)) << "the head is no line's code";
  EXPECT_FALSE(index.is_line_start(0x100));
  EXPECT_FALSE(index.is_line_start(0x103));
  EXPECT_FALSE(index.is_line_start(0x10C));
  EXPECT_TRUE(index.is_line_start(0x10E));
  // A line without code moves to the next one with code; none after the last.
  EXPECT_EQ(index.next_line_with_code(1), 3u);
  EXPECT_EQ(index.next_line_with_code(2), 3u);
  EXPECT_EQ(index.next_line_with_code(5), 8u);
  EXPECT_FALSE(index.next_line_with_code(9));
  EXPECT_EQ(index.function_at(0x10E)->name, "f");
  EXPECT_TRUE(index.function_at(0x110)->main);
  EXPECT_EQ(index.function_at(0x100), nullptr);
  EXPECT_EQ(index.function_named("f"), &info.functions[0]);
  EXPECT_EQ(index.type_named("pair")->fields[1].offset, 1);
}

TEST(DebugInfoJson, ReadsBackWhatItWrites) {
  DebugInfo info = sample();
  std::string text = debug_info::to_json_text(info);
  debug_info::ReadResult read = debug_info::from_json_text(text);
  ASSERT_TRUE(read.info) << read.error;
  EXPECT_EQ(debug_info::to_json_text(*read.info), text);
  EXPECT_EQ(read.info->functions[0].locals[0].dimensions, (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(read.info->functions[0].locals[0].end_line, 4u);
  EXPECT_EQ(read.info->types[1].fields[1].section, 1u);
}

TEST(DebugInfoJson, RefusesAnotherVersionOrAMissingMember) {
  std::string text = debug_info::to_json_text(sample());
  struct { const char* name; std::string text; const char* error; } cases[] = {
      {"version", std::string(text).replace(text.find("\"version\": 1"), 12, "\"version\": 2"), "version 2"},
      {"missing member", std::string(text).replace(text.find("\"strings\""), 9, "\"strung\""), "strings"},
      {"not JSON", text.substr(0, text.size() / 2), "parse"},
  };
  for (const auto& c : cases) {
    debug_info::ReadResult read = debug_info::from_json_text(c.text);
    EXPECT_FALSE(read.info) << c.name;
    EXPECT_NE(read.error.find(c.error), std::string::npos) << c.name << ": " << read.error;
  }
}

}  // namespace
