// load_secondary (BL, BX, BX:CX) and load_pointer (ES:DI), and the right
// operand taken from a field of a value held in DX:AX.
#include "codegen/binary_ops.h"
#include "codegen/loads.h"
#include "codegen_fixture.h"

namespace {

struct LoadCase {
  const char* name;
  Operand op;
  Lines lines;
  unsigned live_after;
};

class SecondaryLoad : public CodegenTest {
 protected:
  void SetUp() override {
    CodegenTest::SetUp();
    words = structure("Pair", 4);
    odd = structure("Odd", 3);
    unfinished = structure("Open", 0, false);
  }

  void check(const std::vector<LoadCase>& cases) {
    for (const LoadCase& c : cases) {
      restart();
      make_live(own_registers(c.op));
      Operand op = c.op;
      load_secondary(op);
      EXPECT_EQ(written(), c.lines) << c.name;
      EXPECT_EQ(live_set(), c.live_after) << c.name;
      EXPECT_EQ(registers().save_count, 0) << c.name;
      EXPECT_TRUE(same_operand(op, c.op)) << c.name;
    }
  }

  uint16_t words = 0, odd = 0, unfinished = 0;
};

TEST_F(SecondaryLoad, OneByteIntoBl) {
  check({
      {"byte 200", constant(BYTE_TYPE, 200), code({"mov     BL,200"}), 0},
      {"low byte of a constant", constant(CHAR_TYPE, 0x141), code({"mov     BL,65"}), 0},
      {"held byte", held(BYTE_TYPE, 1), code({"mov     BL,AL"}), 0},
      {"indexed global", indexed(global(BYTE_TYPE, 4)), code({"mov     BL,DS:[DI+4]"}), 0},
      {"global", global(BYTE_TYPE, 4), code({"mov     BL,DS:[4]"}), 0},
      {"indexed param", indexed(param(CHAR_TYPE, 6)), code({"mov     BL,SS:[BP][DI+6]"}), 0},
      {"param", param(CHAR_TYPE, 6), code({"mov     BL,SS:[BP+6]"}), 0},
      {"indexed local", indexed(local(BYTE_TYPE, 3)), code({"mov     BL,SS:[BP][DI-3]"}), 0},
      {"local", local(BOOLEAN_TYPE, 3), code({"mov     BL,SS:[BP-3]"}), 0},
      {"pointed at 5", pointed(BYTE_TYPE, 5), code({"mov     BL,ES:[DI+5]"}), 0},
      {"pointed at 0", pointed(BYTE_TYPE, 0), code({"mov     BL,ES:[DI]"}), 0},
  });
}

TEST_F(SecondaryLoad, TwoBytesIntoBx) {
  check({
      {"word 300", constant(WORD_TYPE, 300), code({"mov     BX,300"}), 0},
      {"held word", held(WORD_TYPE, 2), code({"mov     BX,AX"}), 0},
      {"indexed global", indexed(global(WORD_TYPE, 2)), code({"mov     BX,DS:[DI+2]"}), 0},
      {"global", global(WORD_TYPE, 0), code({"mov     BX,DS:[0]"}), 0},
      {"indexed param", indexed(param(WORD_TYPE, 4)), code({"mov     BX,SS:[BP][DI+4]"}), 0},
      {"param", param(WORD_TYPE, 8), code({"mov     BX,SS:[BP+8]"}), 0},
      {"indexed local", indexed(local(WORD_TYPE, 10)), code({"mov     BX,SS:[BP][DI-10]"}), 0},
      {"local", local(WORD_TYPE, 6), code({"mov     BX,SS:[BP-6]"}), 0},
      {"pointed at 3", pointed(WORD_TYPE, 3), code({"mov     BX,ES:[DI+3]"}), 0},
      {"pointed at 0", pointed(WORD_TYPE, 0), code({"mov     BX,ES:[DI]"}), 0},
  });
}

TEST_F(SecondaryLoad, FourBytesIntoBxCx) {
  check({
      {"held reference", held(WORD_TYPE, 4, 0, 1), code({"mov     BX,AX", "mov     CX,DX"}), 0},
      {"held structure", held(words, 4), code({"mov     BX,AX", "mov     CX,DX"}), 0},
      {"indexed global", indexed(global(WORD_TYPE, 4, 1)), code({"mov     BX,DS:[DI+4]", "mov     CX,DS:[DI+6]"}), 0},
      {"structure global", global(words, 8), code({"mov     BX,DS:[8]", "mov     CX,DS:[10]"}), 0},
      {"pointed at 6", pointed(WORD_TYPE, 6, 1), code({"mov     BX,ES:[DI+6]", "mov     CX,ES:[DI+8]"}), 0},
      {"pointed at 0", pointed(WORD_TYPE, 0, 2), code({"mov     BX,ES:[DI]", "mov     CX,ES:[DI+2]"}), 0},
      // The operand is loaded as a value even when it stands for an address.
      {"address flag ignored", address_of(global(WORD_TYPE, 4)), code({"mov     BX,DS:[4]", "mov     CX,DS:[6]"}), 0},
  });
}

TEST_F(SecondaryLoad, AConstantSavesALiveAccumulator) {
  set_live(REG_AX);
  Operand left = held(WORD_TYPE, 2);
  load_secondary(constant(WORD_TYPE, 7));
  EXPECT_EQ(live_set(), 0u);
  load_accumulator(left);
  EXPECT_EQ(written(), code({"push    AX", "mov     BX,7", "pop     AX"}));
  EXPECT_EQ(live_set(), AX);
}

TEST_F(SecondaryLoad, AVariableSavesNothing) {
  make_live(AX | DX);
  load_secondary(global(WORD_TYPE, 4, 1));
  EXPECT_EQ(live_set(), AX | DX);
  EXPECT_EQ(written(), code({"mov     BX,DS:[4]", "mov     CX,DS:[6]"}));
}

TEST_F(SecondaryLoad, PushedAddressRegistersComeBackFirst) {
  mark_pushed(REG_ES);
  mark_pushed(REG_DI);
  load_secondary(pointed(WORD_TYPE, 6, 1));
  EXPECT_EQ(written(), code({"pop     DI", "pop     ES", "mov     BX,ES:[DI+6]", "mov     CX,ES:[DI+8]"}));
  EXPECT_EQ(live_set(), 0u);
}

TEST_F(SecondaryLoad, Failures) {
  const struct {
    const char* name;
    Operand op;
    const char* message;
  } cases[] = {
      {"reference param", param(WORD_TYPE, 4, 1), INTERNAL_ERROR_TEXT},
      {"reference local", local(WORD_TYPE, 6, 1), INTERNAL_ERROR_TEXT},
      {"indexed structure local", indexed(local(words, 6)), INTERNAL_ERROR_TEXT},
      {"NULL", null_reference(), INTERNAL_ERROR_TEXT},
      {"string", pool_string(0), INTERNAL_ERROR_TEXT},
      {"3-byte structure", global(odd, 0), INTERNAL_ERROR_TEXT},
      {"held reference at byte 2", held(WORD_TYPE, 4, 2, 1), INTERNAL_ERROR_TEXT},
      {"void variable", global(VOID_TYPE, 0), VOID_NOT_ALLOWED_TEXT},
      {"unfinished structure", global(unfinished, 0), NOT_DEFINED_TEXT},
  };
  for (const auto& c : cases) {
    restart();
    EXPECT_EQ(fatal_message([&] { load_secondary(c.op); }), console_text(c.message)) << c.name;
  }
}

// A field of a structure returned in DX:AX, taken as a right operand: it
// comes from the bytes its offset names, and the rest of the value is no
// longer needed.
class FieldOfHeldValue : public SecondaryLoad {};

TEST_F(FieldOfHeldValue, ComesFromTheBytesItsOffsetNames) {
  check({
      {"byte 0", held(BYTE_TYPE, 4, 0), code({"mov     BL,AL"}), 0},
      {"byte 1", held(BYTE_TYPE, 4, 1), code({"mov     BL,AH"}), 0},
      {"byte 2", held(BYTE_TYPE, 4, 2), code({"mov     BL,DL"}), 0},
      {"byte 3", held(BYTE_TYPE, 4, 3), code({"mov     BL,DH"}), 0},
      {"word at 0", held(WORD_TYPE, 4, 0), code({"mov     BX,AX"}), 0},
      {"word at 1", held(WORD_TYPE, 4, 1), code({"mov     BL,AH", "mov     BH,DL"}), 0},
      {"word at 2", held(WORD_TYPE, 4, 2), code({"mov     BX,DX"}), 0},
      {"byte 1 of a held word", held(BYTE_TYPE, 2, 1), code({"mov     BL,AH"}), 0},
  });
}

TEST_F(FieldOfHeldValue, APushedValueIsPoppedWhole) {
  mark_pushed(REG_DX);
  mark_pushed(REG_AX);
  load_secondary(held(WORD_TYPE, 4, 2));
  EXPECT_EQ(written(), code({"pop     AX", "pop     DX", "mov     BX,DX"}));
  EXPECT_EQ(registers().save_count, 0);
  EXPECT_EQ(live_set(), 0u);
}

TEST_F(FieldOfHeldValue, LeavesNoPushBehindALaterOperator) {
  // (x + mk(7).lo) % 3 with mk's result in DX:AX and a word x at DS:[0].
  make_live(AX | DX);
  load_secondary(held(WORD_TYPE, 4, 0));
  load_accumulator(global(WORD_TYPE, 0));
  emit_binary_op(WORD_TYPE, OP_ADD);
  Operand sum = held(WORD_TYPE, 2);
  load_secondary(constant(WORD_TYPE, 3));
  load_accumulator(sum);
  emit_binary_op(WORD_TYPE, OP_MOD);
  EXPECT_EQ(written(), code({"mov     BX,AX", "mov     AX,DS:[0]", "add     AX,BX", "push    AX", "mov     BX,3",
                             "pop     AX", "xor     DX,DX", "div     BX", "mov     AX,DX"}));
  EXPECT_EQ(registers().save_count, 0);
  EXPECT_EQ(live_set(), AX);
}

TEST_F(FieldOfHeldValue, AsTheLeftOperandDxIsNoLongerLive) {
  make_live(AX | DX);
  load_accumulator(held(WORD_TYPE, 4, 2));
  EXPECT_EQ(written(), code({"mov     AX,DX"}));
  EXPECT_EQ(live_set(), AX);
}

// load_pointer: the far pointer into ES:DI; the operand becomes the object
// it points to.
struct PointerCase {
  const char* name;
  Operand op;
  unsigned live_before;
  Lines lines;
  uint16_t pushes;
};

class PointerLoad : public SecondaryLoad {};

TEST_F(PointerLoad, IntoEsDi) {
  const PointerCase cases[] = {
      {"held pointer", held(WORD_TYPE, 4, 0, 1), AX | DX, code({"mov     ES,DX", "mov     DI,AX"}), 0},
      {"held pointer over another one", held(WORD_TYPE, 4, 0, 1), AX | DX | DI | ES,
       code({"push    ES", "push    DI", "mov     ES,DX", "mov     DI,AX"}), 2},
      {"indexed global", indexed(global(WORD_TYPE, 4, 1)), DI, code({"les     DI,DS:[DI+4]"}), 0},
      {"indexed global, ES live", indexed(global(WORD_TYPE, 4, 1)), DI | ES,
       code({"push    ES", "les     DI,DS:[DI+4]"}), 1},
      {"global", global(WORD_TYPE, 4, 1), 0, code({"les     DI,DS:[4]"}), 0},
      {"indexed param", indexed(param(BYTE_TYPE, 6, 1)), DI, code({"les     DI,SS:[BP][DI+6]"}), 0},
      {"param", param(BYTE_TYPE, 6, 2), 0, code({"les     DI,SS:[BP+6]"}), 0},
      {"indexed local", indexed(local(WORD_TYPE, 8, 1)), DI, code({"les     DI,SS:[BP][DI-8]"}), 0},
      {"local at 8", local(WORD_TYPE, 8, 1), 0, code({"les     DI,SS:[BP-8]"}), 0},
      {"local at 8, ES:DI live", local(WORD_TYPE, 8, 1), DI | ES,
       code({"push    ES", "push    DI", "les     DI,SS:[BP-8]"}), 2},
      {"pointed at 4", pointed(WORD_TYPE, 4, 1), DI | ES, code({"les     DI,ES:[DI+4]"}), 0},
      {"pointed at 0", pointed(WORD_TYPE, 0, 2), DI | ES, code({"les     DI,ES:[DI]"}), 0},
      // Neither the width nor the type is examined.
      {"unfinished structure", global(unfinished, 2), 0, code({"les     DI,DS:[2]"}), 0},
  };
  for (const PointerCase& c : cases) {
    restart();
    make_live(c.live_before);
    Operand op = c.op;
    load_pointer(op);
    EXPECT_EQ(written(), c.lines) << c.name;
    EXPECT_EQ(live_set(), DI | ES) << c.name;
    EXPECT_EQ(registers().save_count, c.pushes) << c.name;
    Operand expected = c.op;
    expected.kind = OperandKind::POINTED;
    expected.offset = 0;
    expected.displacement = 0;
    expected.indexed = true;
    EXPECT_TRUE(same_operand(op, expected)) << c.name;
  }
}

TEST_F(PointerLoad, ToAPointer) {
  Operand op = local(WORD_TYPE, 8, 2);
  load_pointer(op);
  load_pointer(op);
  EXPECT_EQ(written(), code({"les     DI,SS:[BP-8]", "les     DI,ES:[DI]"}));
  EXPECT_EQ(op.kind, OperandKind::POINTED);
  EXPECT_EQ(op.ref_level, 2);
}

TEST_F(PointerLoad, FromPushedRegisters) {
  mark_pushed(REG_DX);
  mark_pushed(REG_AX);
  Operand op = held(WORD_TYPE, 4, 0, 1);
  load_pointer(op);
  EXPECT_EQ(written(), code({"pop     AX", "pop     DX", "mov     ES,DX", "mov     DI,AX"}));
  EXPECT_EQ(live_set(), DI | ES);
}

TEST_F(PointerLoad, Failures) {
  Operand null = null_reference();
  EXPECT_EQ(fatal_message([&] { load_pointer(null); }), console_text(INTERNAL_ERROR_TEXT));
  restart();
  Operand text = pool_string(3);
  EXPECT_EQ(fatal_message([&] { load_pointer(text); }), console_text(INTERNAL_ERROR_TEXT));
}

}  // namespace
