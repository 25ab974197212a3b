// Loads of every operand kind: each kind's value used as the left operand
// of a subtraction (loaded into AL or AX) and as its right operand (into BL
// or BX), references of every kind copied whole (DX:AX), and the address of
// every kind of location taken and stored through. The operands are used
// inside a function, where parameters and locals live, and the function's
// result goes to the word r.
#include <span>
#include <string>

#include "expect_values.h"

namespace {

using execution_test::expect_word;

struct Kind {
  const char* name;
  const char* setup = "";  // statements at the top of the function
  const char* operand;     // the expression of the kind
  const char* parameters = "";
  const char* arguments = "";
};

// word r, then `declarations`; `main_setup` runs before the call of probe,
// which runs `setup` and returns `result`.
std::string probe_program(const std::string& declarations, const std::string& main_setup, const Kind& kind,
                          const std::string& result) {
  return "word r;\nbyte i, j;\n" + declarations + "word probe(" + kind.parameters + ")\n  " + kind.setup +
         "\n  return " + result + ";\nend\nbegin\n  i = 3;\n  j = 1;\n  " + main_setup + "\n  r = probe(" +
         kind.arguments + ");\nend\n";
}

// Every kind holds the word 1234 (two different bytes, so that a byte-order
// fault shows).
const char* const WORD_DECLARATIONS =
    "define K 1234\n"
    "struct O byte pad; word w; end\n"   // w at byte 1
    "struct S word lo; word hi; end\n"
    "struct T byte a; word w; byte b; end\n"
    "struct A word e[2]; end\n"
    "word g, ga[5];\nO go;\nA gaa;\nword @gp;\n"
    "word @gra[3];\n"
    "word give()\n  return 1234;\nend\n"
    "word one()\n  return 1;\nend\n"
    "S mk(word lo; word hi)\n  S s;\n  s.lo = lo;\n  s.hi = hi;\n  return s;\nend\n"
    "T mt(word w)\n  T t;\n  t.a = 17;\n  t.w = w;\n  t.b = 34;\n  return t;\nend\n"
    "word @pick()\n  return @g;\nend\n";
const char* const WORD_MAIN_SETUP =
    "g = 1234; ga[3] = 1234; go.w = 1234; gaa.e[1] = 1234; @gp = @g; @gra[j] = @g;";

const Kind WORD_KINDS[] = {
    {.name = "constant", .operand = "1234"},
    {.name = "named constant", .operand = "K"},
    {.name = "global", .operand = "g"},
    {.name = "indexed global", .operand = "ga[i]"},
    {.name = "global field at byte 1", .operand = "go.w"},
    {.name = "parameter", .operand = "p", .parameters = "word p", .arguments = "1234"},
    {.name = "indexed parameter", .operand = "pa.e[j]", .parameters = "A pa", .arguments = "gaa"},
    {.name = "reference parameter", .operand = "rp", .parameters = "word @rp", .arguments = "@g"},
    {.name = "local", .setup = "word l = 1234;", .operand = "l"},
    {.name = "indexed local", .setup = "word la[5]; la[3] = 1234;", .operand = "la[i]"},
    {.name = "two-dimensional local", .setup = "word m[4][3]; m[3][1] = 1234;", .operand = "m[i][j]"},
    {.name = "local field at byte 1", .setup = "O lo; lo.w = 1234;", .operand = "lo.w"},
    {.name = "indexed local field", .setup = "A la; la.e[1] = 1234;", .operand = "la.e[j]"},
    {.name = "pointed", .setup = "word @p = @g;", .operand = "p"},
    {.name = "pointed field at byte 1", .setup = "O @po = @go;", .operand = "po.w"},
    {.name = "pointer index", .setup = "word @pp = @ga;", .operand = "pp[i]"},
    {.name = "reference to a reference", .setup = "word @p = @g; word @@pp = @@p;", .operand = "pp"},
    {.name = "global reference", .operand = "gp"},
    {.name = "element of a global reference array", .operand = "gra[j]"},
    {.name = "element of a local reference array", .setup = "word @lra[3]; @lra[j] = @g;", .operand = "lra[j]"},
    {.name = "call result", .operand = "give()"},
    {.name = "word at byte 0 of a call result", .operand = "mk(1234, 4321).lo"},
    {.name = "word at byte 1 of a call result", .operand = "mt(1234).w"},
    {.name = "word at byte 2 of a call result", .operand = "mk(4321, 1234).hi"},
    {.name = "reference result", .operand = "pick()"},
};

// Every kind holds the byte 200; the fields of a call result hold other
// values in the bytes beside them.
const char* const BYTE_DECLARATIONS =
    "define K 200\n"
    "struct P byte x; byte y; end\n"
    "struct B byte b0; byte b1; byte b2; byte b3; end\n"
    "struct Q word pad; byte b; end\n"  // b at byte 2
    "struct E byte e[4]; end\n"
    "byte g, ga[5];\nQ gq;\nE ge;\nbyte @gp;\n"
    "byte give()\n  return 200;\nend\n"
    "byte one()\n  return 1;\nend\n"
    "B mkb(byte v)\n  B s;\n  s.b0 = v;\n  s.b1 = v + 1;\n  s.b2 = v + 2;\n  s.b3 = v + 3;\n  return s;\nend\n"
    "P mp(byte x; byte y)\n  P s;\n  s.x = x;\n  s.y = y;\n  return s;\nend\n"
    "byte @pick()\n  return @g;\nend\n";
const char* const BYTE_MAIN_SETUP = "g = 200; ga[3] = 200; gq.b = 200; ge.e[3] = 200; @gp = @g;";

const Kind BYTE_KINDS[] = {
    {.name = "constant", .operand = "200"},
    {.name = "named constant", .operand = "K"},
    {.name = "global", .operand = "g"},
    {.name = "indexed global", .operand = "ga[i]"},
    {.name = "global field at byte 2", .operand = "gq.b"},
    {.name = "parameter", .operand = "p", .parameters = "byte p", .arguments = "200"},
    {.name = "indexed parameter", .operand = "pe.e[i]", .parameters = "E pe", .arguments = "ge"},
    {.name = "reference parameter", .operand = "rp", .parameters = "byte @rp", .arguments = "@g"},
    {.name = "local", .setup = "byte l = 200;", .operand = "l"},
    {.name = "indexed local", .setup = "byte la[5]; la[3] = 200;", .operand = "la[i]"},
    {.name = "two-dimensional local", .setup = "byte m[4][3]; m[3][1] = 200;", .operand = "m[i][j]"},
    {.name = "local field at byte 2", .setup = "Q lq; lq.b = 200;", .operand = "lq.b"},
    {.name = "indexed local field", .setup = "E le; le.e[3] = 200;", .operand = "le.e[i]"},
    {.name = "pointed", .setup = "byte @p = @g;", .operand = "p"},
    {.name = "pointed field at byte 2", .setup = "Q @pq = @gq;", .operand = "pq.b"},
    {.name = "pointer index", .setup = "byte @pp = @ga;", .operand = "pp[i]"},
    {.name = "reference to a reference", .setup = "byte @p = @g; byte @@pp = @@p;", .operand = "pp"},
    {.name = "global reference", .operand = "gp"},
    {.name = "call result", .operand = "give()"},
    {.name = "byte 0 of a call result", .operand = "mkb(200).b0"},
    {.name = "byte 1 of a call result", .operand = "mkb(199).b1"},
    {.name = "byte 2 of a call result", .operand = "mkb(198).b2"},
    {.name = "byte 3 of a call result", .operand = "mkb(197).b3"},
    {.name = "byte 0 of a word call result", .operand = "mp(200, 7).x"},
    {.name = "byte 1 of a word call result", .operand = "mp(7, 200).y"},
    {.name = "reference result", .operand = "pick()"},
};

// The kinds of one width with what they share.
struct OperandSet {
  const char* declarations;
  const char* main_setup;
  std::span<const Kind> kinds;
};

const OperandSet WORDS{WORD_DECLARATIONS, WORD_MAIN_SETUP, WORD_KINDS};
const OperandSet BYTES{BYTE_DECLARATIONS, BYTE_MAIN_SETUP, BYTE_KINDS};

// Each kind's operand between `before` and `after` is the result.
void expect_each(const OperandSet& set, const std::string& before, const std::string& after, uint16_t expected) {
  for (const Kind& kind : set.kinds) {
    expect_word(kind.name, probe_program(set.declarations, set.main_setup, kind, before + kind.operand + after),
                expected);
  }
}

TEST(Loads, WordOfEveryKindAsLeftOperand) { expect_each(WORDS, "", " - 1", 1233); }
TEST(Loads, WordOfEveryKindAsRightOperand) { expect_each(WORDS, "2000 - ", "", 766); }
TEST(Loads, ByteOfEveryKindAsLeftOperand) { expect_each(BYTES, "", " - 1", 199); }
TEST(Loads, ByteOfEveryKindAsRightOperand) { expect_each(BYTES, "250 - ", "", 50); }

// The left operand waits in its registers (DI, ES:DI, AX or DX:AX), or on
// the stack, while the right operand, a call, is computed.
TEST(Loads, WordOfEveryKindWaitingForACall) { expect_each(WORDS, "", " - one()", 1233); }
TEST(Loads, ByteOfEveryKindWaitingForACall) { expect_each(BYTES, "", " - one()", 199); }

// Each kind holds a reference to g, which holds 1234: the reference is
// loaded whole into DX:AX, stored in a local reference and followed.
const char* const REFERENCE_DECLARATIONS =
    "struct L word x; word @f; end\n"  // f at byte 2
    "word g;\nword @gp;\nword @gra[3];\nL gl;\n"
    "word @pick()\n  return @g;\nend\n";
const char* const REFERENCE_MAIN_SETUP = "g = 1234; @gp = @g; @gra[j] = @g; @gl.f = @g;";

const Kind REFERENCE_KINDS[] = {
    {.name = "global", .operand = "@gp"},
    {.name = "indexed global", .operand = "@gra[j]"},
    {.name = "global field at byte 2", .operand = "@gl.f"},
    {.name = "parameter", .operand = "@rp", .parameters = "word @rp", .arguments = "@g"},
    {.name = "local", .setup = "word @lr = @g;", .operand = "@lr"},
    {.name = "indexed local", .setup = "word @lra[3]; @lra[j] = @g;", .operand = "@lra[j]"},
    {.name = "local field at byte 2", .setup = "L ll; @ll.f = @g;", .operand = "@ll.f"},
    {.name = "pointed", .setup = "word @p = @g; word @@pp = @@p;", .operand = "@pp"},
    {.name = "pointed field at byte 2", .setup = "L @pl = @gl;", .operand = "@pl.f"},
    {.name = "reference result", .operand = "@pick()"},
    {.name = "address of a global", .operand = "@g"},
};

TEST(Loads, ReferenceOfEveryKindIntoDxAx) {
  for (const Kind& kind : REFERENCE_KINDS) {
    Kind copied = kind;
    std::string setup = std::string(kind.setup) + " word @q = " + kind.operand + ";";
    copied.setup = setup.c_str();
    expect_word(kind.name, probe_program(REFERENCE_DECLARATIONS, REFERENCE_MAIN_SETUP, copied, "q - 1"), 1233);
  }
}

// The address of each kind of location, stored in a reference and stored
// through: the location itself must receive the value. `location` reads
// it back without the reference. An indexed local keeps 5 in its element
// 0, where an address that lost its index would store instead.
struct AddressCase {
  Kind kind;
  const char* location;
  uint16_t expected = 4321;
};

const char* const ADDRESS_DECLARATIONS =
    "struct O byte pad; word w; end\n"
    "struct A word e[2]; end\n"
    "word g, ga[5];\nO go;\nA gaa;\n";

const AddressCase ADDRESS_CASES[] = {
    {{.name = "global", .operand = "@g"}, "g"},
    {{.name = "indexed global", .operand = "@ga[i]"}, "ga[3]"},
    {{.name = "global field at byte 1", .operand = "@go.w"}, "go.w"},
    {{.name = "parameter", .operand = "@p", .parameters = "word p", .arguments = "5"}, "p"},
    {{.name = "indexed parameter", .operand = "@pa.e[j]", .parameters = "A pa", .arguments = "gaa"}, "pa.e[1]"},
    {{.name = "local", .setup = "word l = 5;", .operand = "@l"}, "l"},
    {{.name = "indexed local", .setup = "word la[5]; la[0] = 5;", .operand = "@la[i]"}, "la[3] + la[0]", 4326},
    {{.name = "two-dimensional local", .setup = "word m[4][3]; m[0][0] = 5;", .operand = "@m[i][j]"},
     "m[3][1] + m[0][0]", 4326},
    {{.name = "local field at byte 1", .setup = "O lo;", .operand = "@lo.w"}, "lo.w"},
    {{.name = "pointed at byte 0", .setup = "word @pp = @ga;", .operand = "@pp[i]"}, "ga[3]"},
    {{.name = "pointed at byte 1", .setup = "O @po = @go;", .operand = "@po.w"}, "go.w"},
};

TEST(Loads, AddressOfEveryKindIntoDxAx) {
  for (const AddressCase& c : ADDRESS_CASES) {
    Kind kind = c.kind;
    std::string setup = std::string(kind.setup) + " word @q = " + kind.operand + "; q = 4321;";
    kind.setup = setup.c_str();
    expect_word(c.kind.name, probe_program(ADDRESS_DECLARATIONS, "", kind, c.location), c.expected);
  }
}

TEST(Loads, NullAndTheAddressOfAString) {
  const std::string source =
      "word r[3];\nchar @s;\nword @n;\n"
      "begin\n  @n = NULL;\n  if @n = NULL then r[0] = 1; else r[0] = 0; end\n"
      "  @s = \"AB\";\n  if @s != NULL then r[1] = 1; else r[1] = 0; end\n"
      "  if s[1] = 'B' then r[2] = 1; else r[2] = 0; end\nend\n";
  execution_test::expect_words("NULL and a string", source, {1, 1, 1});
}

// A parameter hides the global of its name in its own function only: twelve
// of them, whose names take many bits of the frame's mask of parameter
// names, hold 1 to 12 where the globals hold 100; the function after it,
// with no parameters, and the main program read the globals.
TEST(Loads, ParametersHideGlobalsInTheirFunction) {
  const std::string names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "k", "m", "n", "q"};
  std::string globals, parameters, arguments, sum, setup;
  for (size_t i = 0; i < std::size(names); ++i) {
    const char* separator = i == 0 ? "" : ", ";
    globals += separator + names[i];
    parameters += (i == 0 ? "word " : "; word ") + names[i];
    arguments += separator + std::to_string(i + 1);
    sum += (i == 0 ? "" : " + ") + names[i];
    setup += "  " + names[i] + " = 100;\n";
  }
  const std::string source = "word r[3];\nword " + globals + ";\nword sum(" + parameters + ")\n  return " + sum +
                             ";\nend\nword outer()\n  return a + q;\nend\nbegin\n" + setup + "  r[0] = sum(" +
                             arguments + ");\n  r[1] = outer();\n  r[2] = b;\nend\n";
  execution_test::expect_words("parameters named as globals", source, {78, 200, 100});
}

}  // namespace
