// Every binary operator run on byte and word operands, and "!"; the
// comparisons with operands whose top bit is set (the language compares
// unsigned), the boolean and character operators, and the operators that
// overwrite DX while a value is held there.
#include <string>

#include "expect_values.h"

namespace {

using execution_test::expect_word;

struct OperatorCase {
  const char* op;
  unsigned left, right;
  uint16_t expected;
};

// a OP b with a and b globals of `type`; a comparison sets r to 1 or 0.
// The statement before it leaves FFh in AH and BH (65535 | 65535 loads
// both AX and BX with it), so that an 8-bit operator must not count on a
// clear high byte.
std::string operator_program(const char* type, const OperatorCase& c, bool compares) {
  std::string use = std::string("a ") + c.op + " b";
  std::string statement = compares ? "if " + use + " then r = 1; else r = 0; end" : "r = " + use + ";";
  const char* literal = std::string(type) == "char" ? "#" : "";  // a character by its code
  return "word r, junk;\n" + std::string(type) + " a, b;\nbegin\n  a = " + literal + std::to_string(c.left) +
         ";\n  b = " + literal + std::to_string(c.right) + ";\n  junk = 65535 | 65535;\n  " + statement + "\nend\n";
}

void check_operators(const char* type, const std::vector<OperatorCase>& cases, bool compares) {
  for (const OperatorCase& c : cases) {
    std::string name = std::string(type) + " " + std::to_string(c.left) + " " + c.op + " " + std::to_string(c.right);
    expect_word(name, operator_program(type, c, compares), c.expected);
  }
}

TEST(Operators, OnBytes) {
  check_operators("byte",
                  {
                      {"|", 0xCA, 0x5C, 0xDE},
                      {"^", 0xCA, 0x5C, 0x96},
                      {"&", 0xCA, 0x5C, 0x48},
                      {"+", 100, 55, 155},
                      {"+", 200, 100, 44},  // wraps at 256
                      {"-", 200, 55, 145},
                      {"-", 5, 7, 254},
                      {"*", 12, 11, 132},
                      {"*", 20, 13, 4},  // 260 keeps its low byte
                      {"/", 200, 7, 28},
                      {"/", 7, 200, 0},
                      {"%", 200, 7, 4},
                      {"%", 7, 200, 7},
                  },
                  false);
}

TEST(Operators, OnWords) {
  check_operators("word",
                  {
                      {"|", 0xCA05, 0x5C30, 0xDE35},
                      {"^", 0xCA05, 0x5C30, 0x9635},
                      {"&", 0xCA05, 0x5C30, 0x4800},
                      {"+", 1000, 2345, 3345},
                      {"+", 65000, 1000, 464},
                      {"-", 60000, 1234, 58766},
                      {"-", 5, 7, 65534},
                      {"*", 300, 200, 60000},
                      {"*", 300, 300, 24464},  // 90000 keeps its low word
                      {"/", 60000, 7, 8571},
                      {"/", 7, 60000, 0},
                      {"%", 60000, 7, 3},
                      {"%", 1000, 300, 100},
                  },
                  false);
}

// Each comparison below, equal and above, with operands on both sides of
// the top bit: a signed comparison would answer the last two rows of each
// group the other way.
std::vector<OperatorCase> comparisons(unsigned low, unsigned high) {
  std::vector<OperatorCase> cases;
  const struct {
    const char* op;
    uint16_t below, equal, above;
  } table[] = {{"<", 1, 0, 0}, {"<=", 1, 1, 0}, {"=", 0, 1, 0}, {"!=", 1, 0, 1}, {">=", 0, 1, 1}, {">", 0, 0, 1}};
  for (const auto& row : table) {
    cases.push_back({row.op, low, low + 1, row.below});
    cases.push_back({row.op, low, low, row.equal});
    cases.push_back({row.op, low + 1, low, row.above});
    cases.push_back({row.op, low, high, row.below});
    cases.push_back({row.op, high, low, row.above});
  }
  return cases;
}

TEST(Operators, ComparisonsOfBytesAreUnsigned) { check_operators("byte", comparisons(100, 200), true); }

TEST(Operators, ComparisonsOfWordsAreUnsigned) { check_operators("word", comparisons(1000, 40000), true); }

TEST(Operators, WordComparisonsLookAtBothBytes) {
  // Equal low bytes, different high bytes, and the other way round.
  check_operators("word", {{"<", 0x0105, 0x0205, 1}, {"=", 0x0105, 0x0205, 0}, {">", 0x0205, 0x0106, 1}}, true);
}

TEST(Operators, ComparisonsOfCharactersAreUnsigned) {
  check_operators("char",
                  {{"<", 'a', 'b', 1}, {"=", 'a', 'a', 1}, {">", 'a', 'b', 0}, {"<", 200, 'a', 0}, {">", 200, 'a', 1}},
                  true);
}

TEST(Operators, OnBooleans) {
  // (a > 0) OP (b > 0) for the four truth values of the two conditions.
  const struct {
    const char* op;
    uint16_t results[4];  // a, b = 0, 0; 0, 1; 1, 0; 1, 1
  } cases[] = {{"|", {0, 1, 1, 1}}, {"^", {0, 1, 1, 0}}, {"&", {0, 0, 0, 1}}};
  for (const auto& c : cases) {
    for (unsigned a = 0; a < 2; ++a) {
      for (unsigned b = 0; b < 2; ++b) {
        std::string source = "word r;\nbyte a, b;\nbegin\n  a = " + std::to_string(a) + ";\n  b = " +
                             std::to_string(b) + ";\n  if (a > 0) " + c.op +
                             " (b > 0) then r = 1; else r = 0; end\nend\n";
        expect_word(std::to_string(a) + c.op + std::to_string(b), source, c.results[2 * a + b]);
      }
    }
  }
}

TEST(Operators, Not) {
  const struct {
    const char* name;
    const char* statements;
    uint16_t expected;
  } cases[] = {
      {"byte", "b = 90; r = !b;", 165},
      {"word", "w = 4660; r = !w;", 60875},
      {"true condition", "b = 1; if !(b > 0) then r = 1; else r = 0; end", 0},
      {"false condition", "b = 0; if !(b > 0) then r = 1; else r = 0; end", 1},
  };
  for (const auto& c : cases) {
    expect_word(c.name, std::string("word r;\nbyte b;\nword w;\nbegin\n  ") + c.statements + "\nend\n", c.expected);
  }
}

TEST(Operators, ThatOverwriteDxKeepAValueHeldThere) {
  // The left operand, a field of a structure returned in DX:AX, waits in
  // DX:AX while the right operand's multiplication, division or remainder
  // uses DX.
  const std::string prelude =
      "word r;\nstruct S word lo; word hi; end\nword a, b;\n"
      "S mk(word lo; word hi)\n  S s;\n  s.lo = lo;\n  s.hi = hi;\n  return s;\nend\n";
  const struct {
    const char* expression;
    uint16_t expected;
  } cases[] = {
      {"mk(5, 1000).hi + a * b", 1000 + 300 * 7},
      {"mk(5, 1000).hi + a / b", 1000 + 300 / 7},
      {"mk(5, 1000).hi + a % b", 1000 + 300 % 7},
      {"mk(1000, 5).lo - a * b", static_cast<uint16_t>(1000 - 300 * 7)},
  };
  for (const auto& c : cases) {
    expect_word(c.expression, prelude + "begin\n  a = 300;\n  b = 7;\n  r = " + c.expression + ";\nend\n",
                c.expected);
  }
}

}  // namespace
