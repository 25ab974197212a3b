// Stores into every kind of target, of one, two and four bytes: into
// globals, whose bytes are read back with their neighbours (which must
// keep the fill the data segment started with), and into locals,
// parameters and pointed-to objects, read back by the program itself. Then
// the targets whose address registers must survive the computation of the
// value: indices, pointers, calls, inc and dec.
#include <string>

#include "expect_values.h"

namespace {

using execution_test::expect_bytes;
using execution_test::expect_words;

constexpr uint8_t F = test_support::DATA_FILL;

// The data segment's paragraph, the segment word of a reference to a
// global.
constexpr uint8_t DS_LOW = 0x00, DS_HIGH = 0x18;

const char* const STRUCTURES =
    "struct S word lo; word hi; end\n"
    "struct O byte pad; word w; end\n"
    "S mk(word lo; word hi)\n  S s;\n  s.lo = lo;\n  s.hi = hi;\n  return s;\nend\n";

TEST(Stores, IntoGlobals) {
  const struct {
    const char* name;
    const char* declarations;  // the globals the bytes show, then others
    const char* statements;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"byte", "byte a, b, c;", "b = 7;", {F, 7, F}},
      {"word at an odd offset", "byte a; word w; byte c;", "w = 4660;", {F, 0x34, 0x12, F}},
      {"word taken to a byte", "byte a, b, c;", "b = 4660;", {F, 0x34, F}},
      {"indexed byte", "byte ga[4]; byte i;", "i = 2; ga[i] = 7;", {F, F, 7, F, 2}},
      {"indexed word", "word ga[3]; byte i;", "i = 1; ga[i] = 4660;", {F, F, 0x34, 0x12, F, F, 1}},
      {"two-dimensional", "byte m[2][3]; byte i, j;", "i = 1; j = 1; m[i][j] = 7;", {F, F, F, F, 7, F, 1, 1}},
      {"field at byte 1", "O o; byte c;", "o.w = 4660;", {F, 0x34, 0x12, F}},
      {"reference", "byte a; word @p; byte c; word g;", "@p = @g;", {F, 6, 0, DS_LOW, DS_HIGH, F}},
      {"indexed reference", "word @pa[2]; byte i; word g;", "i = 1; @pa[i] = @g;",
       {F, F, F, F, 9, 0, DS_LOW, DS_HIGH, 1}},
      {"reference to a 3-byte structure", "byte a; O @p; byte c; O o;", "@p = @o;", {F, 6, 0, DS_LOW, DS_HIGH, F}},
      {"NULL", "byte a; word @p; byte c;", "@p = NULL;", {F, 0, 0, 0, 0, F}},
      {"four-byte structure", "byte a; S s; byte c;", "s = mk(4660, 22136);", {F, 0x34, 0x12, 0x78, 0x56, F}},
      {"through a reference", "byte a; word w; byte c; word @p;", "@p = @w; p = 4660;", {F, 0x34, 0x12, F}},
      {"through a reference, at byte 1", "O o; byte c; O @p;", "@p = @o; p.w = 4660;", {F, 0x34, 0x12, F}},
      {"through a pointer index", "word ga[3]; byte i; word @p;", "i = 2; @p = @ga; p[i] = 4660;",
       {F, F, F, F, 0x34, 0x12, 2}},
      {"through a reference to a reference", "word w; word @p; word @@pp;", "@p = @w; @@pp = @@p; pp = 4660;",
       {0x34, 0x12}},
  };
  for (const auto& c : cases) {
    std::string source = std::string(STRUCTURES) + c.declarations + "\nbegin\n  " + c.statements + "\nend\n";
    expect_bytes(c.name, source, c.bytes);
  }
}

// Parameters, locals and what reference parameters point to, each stored
// and then copied into r with its neighbours.
TEST(Stores, IntoFrames) {
  const struct {
    const char* name;
    const char* functions;
    const char* statements;
    std::vector<uint16_t> results;
  } cases[] = {
      {"byte parameter", "word f(byte a; byte b)\n  a = 200;\n  return a + b;\nend\n", "r[0] = f(1, 2);", {202}},
      {"word parameter", "word f(word a; word b)\n  b = 4660;\n  return a + b;\nend\n", "r[0] = f(1, 2);", {4661}},
      {"indexed parameter",
       "struct A word e[2]; end\nA ga;\nword f(A pa)\n  pa.e[i] = 4660;\n  return pa.e[0] + pa.e[1];\nend\n",
       "ga.e[0] = 1; ga.e[1] = 2; i = 1; r[0] = f(ga); r[1] = ga.e[1];", {4661, 2}},
      {"reference parameter",
       "word g, h;\nvoid f(word @t)\n  @t = @h;\n  t = 4660;\nend\n", "g = 1; h = 2; f(@g); r[0] = g; r[1] = h;",
       {1, 4660}},
      {"through a reference parameter", "word g, h;\nvoid f(word @t; byte @u)\n  t = 4660;\n  u = 7;\nend\n",
       "f(@g, @i); r[0] = g; r[1] = i;", {4660, 7}},
      {"byte local", "", "byte a = 1; byte b = 2; b = 200; r[0] = a; r[1] = b;", {1, 200}},
      {"indexed local byte", "",
       "byte la[4]; la[0] = 1; la[1] = 2; la[2] = 3; la[3] = 4; i = 2; la[i] = 200;"
       " r[0] = la[0]; r[1] = la[1]; r[2] = la[2]; r[3] = la[3];",
       {1, 2, 200, 4}},
      {"indexed local word", "",
       "word lw[3]; lw[0] = 1; lw[1] = 2; lw[2] = 3; i = 1; lw[i] = 4660; r[0] = lw[0]; r[1] = lw[1]; r[2] = lw[2];",
       {1, 4660, 3}},
      {"two-dimensional local", "",
       "word m[2][3]; m[1][0] = 1; m[1][1] = 2; m[1][2] = 3; i = 1; j = 1; m[i][j] = 4660;"
       " r[0] = m[1][0]; r[1] = m[1][1]; r[2] = m[1][2];",
       {1, 4660, 3}},
      {"local field at byte 1", "struct O byte pad; word w; byte c; end\n",
       "O lo; lo.pad = 7; lo.c = 9; lo.w = 4660; r[0] = lo.pad; r[1] = lo.w; r[2] = lo.c;", {7, 4660, 9}},
      {"local reference", "word g, h;\n",
       "word @a = @h; word @b = @g; word @c = @h; b = 4660; r[0] = g; r[1] = h;", {4660, 0xA5A5}},
      {"local four-byte structure", STRUCTURES, "S ls; ls = mk(4660, 22136); r[0] = ls.lo; r[1] = ls.hi;",
       {4660, 22136}},
  };
  for (const auto& c : cases) {
    std::string source =
        std::string("word r[4];\nbyte i, j;\n") + c.functions + "begin\n  " + c.statements + "\nend\n";
    expect_words(c.name, source, c.results);
  }
}

// Targets whose address is in DI, SI or ES:DI while the value is computed
// with other indices, pointers and calls, which need those registers too.
TEST(Stores, TargetAddressesSurviveTheValue) {
  const std::string declarations =
      "word r[4];\nbyte i, j;\nword ga[4];\nword @p;\nword @q;\n"
      "word twice(word v)\n  word la[2];\n  la[j] = v;\n  return la[j] * 2;\nend\n";
  const std::string setup = "i = 2; j = 1; ga[0] = 10; ga[1] = 11; ga[2] = 12; ga[3] = 13; ";
  const struct {
    const char* name;
    const char* statements;
    std::vector<uint16_t> results;
  } cases[] = {
      {"index, value with an index", "ga[i] = ga[j] + 100;", {10, 11, 111, 13}},
      {"index, value with a call", "ga[i] = twice(ga[j]);", {10, 11, 22, 13}},
      {"pointer, value with a pointer", "@p = @ga; @q = @ga; p[i] = q[j] + 100;", {10, 11, 111, 13}},
      {"pointer, value with a call", "@p = @ga; p[j] = twice(ga[i]);", {10, 24, 12, 13}},
      {"inc of an index", "inc ga[i]; dec ga[j];", {10, 10, 13, 13}},
      {"inc through a pointer", "@p = @ga; inc p[i]; dec p[j];", {10, 10, 13, 13}},
  };
  for (const auto& c : cases) {
    std::string source = declarations + "begin\n  " + setup + c.statements +
                         "\n  r[0] = ga[0]; r[1] = ga[1]; r[2] = ga[2]; r[3] = ga[3];\nend\n";
    expect_words(c.name, source, c.results);
  }
}

// A statement whose target's name begins as a keyword does, or is the
// start of one, is an assignment: each such name is stored in turn,
// globals of one byte each, laid out in the order given.
TEST(Stores, TargetsNamedLikeKeywords) {
  const char* const names[] = {"i",     "ifs",     "incr",    "d",    "decs",  "s",   "selects",
                               "r",     "rep",     "returns", "whi",  "whiles", "loops", "e",
                               "exits", "asmx",    "a",       "ret",  "repeater"};
  std::string declarations = "byte ";
  std::string statements;
  std::vector<uint8_t> expected;
  for (size_t i = 0; i < std::size(names); ++i) {
    declarations += std::string(i == 0 ? "" : ", ") + names[i];
    statements += std::string("  ") + names[i] + " = " + std::to_string(i + 1) + ";\n";
    expected.push_back(static_cast<uint8_t>(i + 1));
  }
  expect_bytes("targets named like keywords", declarations + ";\nbegin\n" + statements + "end\n", expected);
}

}  // namespace
