// load_accumulator: the operands it refuses, which no program that compiles
// gives it (what every kind of operand loads is run in tests/execution).
#include "codegen/loads.h"

#include "codegen_fixture.h"

namespace {

// Adds two structure types no load accepts: one of 3 bytes, and one still undefined with size 0.
class AccumulatorLoad : public CodegenTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since it opens the output; its restart() leaves the type table
    // alone, so both type numbers stay valid for every case.
    CodegenTest::SetUp();
    odd = structure("Odd", 3);
    unfinished = structure("Open", 0, false);
  }

  uint16_t odd = 0, unfinished = 0;
};

TEST_F(AccumulatorLoad, Failures) {
  // The held cases ask for bytes outside the held value: a word at byte 3 of DX:AX needs bytes 3
  // and 4, but the last one is byte 3.
  const struct {
    const char* name;
    Operand op;
    const char* message;
  } cases[] = {
      {"void variable", global(VOID_TYPE, 0), VOID_NOT_ALLOWED_TEXT},
      {"void address", [] { Operand op = global(VOID_TYPE, 0); op.is_value = false; return op; }(), VOID_NOT_ALLOWED_TEXT},
      {"unfinished structure", local(unfinished, 4), NOT_DEFINED_TEXT},
      {"3-byte structure", global(odd, 0), INTERNAL_ERROR_TEXT},
      {"word of a held byte", held(WORD_TYPE, 1), INTERNAL_ERROR_TEXT},
      {"held size 3", held(BYTE_TYPE, 3), INTERNAL_ERROR_TEXT},
      {"byte 4 of DX:AX", held(BYTE_TYPE, 4, 4), INTERNAL_ERROR_TEXT},
      {"word at byte 3", held(WORD_TYPE, 4, 3), INTERNAL_ERROR_TEXT},
      {"reference at byte 2", held(WORD_TYPE, 4, 2, 1), INTERNAL_ERROR_TEXT},
      {"reference in a word", held(WORD_TYPE, 2, 0, 1), INTERNAL_ERROR_TEXT},
      {"string as a value", [] { Operand op = pool_string(0); op.is_value = true; return op; }(), INTERNAL_ERROR_TEXT},
      {"4-byte constant", [] { Operand op = constant(WORD_TYPE, 5); op.ref_level = 1; return op; }(),
       INTERNAL_ERROR_TEXT},
  };
  for (const auto& c : cases) {
    restart();
    EXPECT_EQ(fatal_message([&] { load_accumulator(c.op); }), console_text(c.message)) << c.name;
  }
}

// AX and DX both wait on the save stack, so loading the value would first have to pop them. The
// 4-byte reference at byte 2 overruns the 4 held bytes and is refused before any pop is written.
TEST_F(AccumulatorLoad, FourByteValueCheckedBeforePops) {
  mark_pushed(REG_DX);
  mark_pushed(REG_AX);
  EXPECT_EQ(fatal_message([] { load_accumulator(held(WORD_TYPE, 4, 2, 1)); }), console_text(INTERNAL_ERROR_TEXT));
  EXPECT_TRUE(written().empty());
}

}  // namespace
