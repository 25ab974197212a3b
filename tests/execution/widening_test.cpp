// A byte widened to a word, wherever the language widens one: the left or
// the right operand of a word operator, an assignment, an argument, a
// result and an index; and a word taken to a byte. Each case first leaves
// FFh in AH and BH (65535 | 65535 loads both AX and BX with it), so that a
// high byte not cleared shows in the result.
#include <string>

#include "expect_values.h"

namespace {

TEST(Widening, ByteToWord) {
  const std::string declarations =
      "word r;\nword junk, w;\nbyte b, i;\nword ga[4];\n"
      "word same(word v)\n  return v;\nend\n"
      "word widened_result()\n  byte local = 200;\n  junk = 65535 | 65535;\n  return local;\nend\n"
      "word byte_parameter(byte p)\n  junk = 65535 | 65535;\n  return p + 1000;\nend\n";
  const struct {
    const char* name;
    const char* statements;
    uint16_t expected;
  } cases[] = {
      {"left operand", "r = b + w;", 1200},
      {"right operand", "r = w + b;", 1200},
      {"right constant operand", "r = b + 1000;", 1200},
      {"left constant operand", "r = 200 + w;", 1200},
      {"comparison", "if b < w then r = 1; else r = 0; end", 1},
      {"assignment", "r = b;", 200},
      {"argument", "r = same(b);", 200},
      {"result", "r = widened_result();", 200},
      {"byte parameter", "r = byte_parameter(b);", 1200},
      {"index", "ga[3] = 77; r = ga[i];", 77},
  };
  for (const auto& c : cases) {
    std::string source = declarations + "begin\n  w = 1000;\n  b = 200;\n  i = 3;\n  junk = 65535 | 65535;\n  " +
                         c.statements + "\nend\n";
    execution_test::expect_word(c.name, source, c.expected);
  }
}

TEST(Widening, WordToByte) {
  // Only the low byte is kept, in the byte and nowhere beside it.
  const struct {
    const char* name;
    const char* statements;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"assignment of a constant", "b = 4660;", {0xA5, 0x34, 0xA5}},
      {"assignment of a variable", "w = 4660; b = w;", {0xA5, 0x34, 0xA5}},
      {"argument", "b = low(4660);", {0xA5, 0x34, 0xA5}},
  };
  for (const auto& c : cases) {
    std::string source = std::string("byte a, b, c;\nword w;\nbyte low(byte v)\n  return v;\nend\nbegin\n  ") +
                         c.statements + "\nend\n";
    execution_test::expect_bytes(c.name, source, c.bytes);
  }
}

}  // namespace
