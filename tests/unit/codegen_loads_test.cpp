// load_accumulator: every kind, width and reference level into AL, AX or
// DX:AX, as a value or as a far address, with its register bookkeeping.
#include "codegen/loads.h"

#include "codegen_fixture.h"

namespace {

struct LoadCase {
  const char* name;
  Operand op;
  Lines lines;
  unsigned live_after;
};

class AccumulatorLoad : public CodegenTest {
 protected:
  void SetUp() override {
    CodegenTest::SetUp();
    words = structure("Pair", 4);  // struct Pair word lo; word hi; end
    one_byte = structure("Tag", 1);
    odd = structure("Odd", 3);
    unfinished = structure("Open", 0, false);
  }

  // Each case starts with the operand's own registers live and nothing
  // pushed; it must write its lines, leave the flags given and keep the
  // Operand as it was.
  void check(const std::vector<LoadCase>& cases) {
    for (const LoadCase& c : cases) {
      restart();
      make_live(own_registers(c.op));
      Operand op = c.op;
      load_accumulator(op);
      EXPECT_EQ(written(), c.lines) << c.name;
      EXPECT_EQ(live_set(), c.live_after) << c.name;
      EXPECT_EQ(registers().save_count, 0) << c.name;
      EXPECT_TRUE(same_operand(op, c.op)) << c.name;
    }
  }

  uint16_t words = 0, one_byte = 0, odd = 0, unfinished = 0;
};

TEST_F(AccumulatorLoad, AddressesIntoDxAx) {
  Operand held_reference = held(WORD_TYPE, 4, 0, 1);
  held_reference.is_value = false;
  check({
      {"NULL", null_reference(), code({"xor     DX,DX", "xor     AX,AX"}), AX | DX},
      {"held address", held_reference, {}, AX | DX},
      {"string at 0", pool_string(0), code({"mov     AX,offset @65535 + 0", "mov     DX,CS"}), AX | DX},
      {"string at 17", pool_string(17), code({"mov     AX,offset @65535 + 17", "mov     DX,CS"}), AX | DX},
      {"indexed global", address_of(indexed(global(BYTE_TYPE, 4))),
       code({"mov     AX,4", "add     AX,DI", "mov     DX,DS"}), AX | DX},
      {"global", address_of(global(WORD_TYPE, 10)), code({"mov     AX,10", "mov     DX,DS"}), AX | DX},
      {"indexed param", address_of(indexed(param(WORD_TYPE, 6))),
       code({"mov     AX,6", "add     AX,BP", "add     AX,DI", "mov     DX,SS"}), AX | DX},
      {"reference param", address_of(param(BYTE_TYPE, 4, 1)),
       code({"mov     AX,4", "add     AX,BP", "mov     DX,SS"}), AX | DX},
      {"indexed local", address_of(indexed(local(WORD_TYPE, 8))),
       code({"mov     DX,8", "mov     AX,BP", "add     AX,DI", "sub     AX,DX", "mov     DX,SS"}), AX | DX},
      {"local at 4", address_of(local(WORD_TYPE, 4)),
       code({"mov     DX,4", "mov     AX,BP", "sub     AX,DX", "mov     DX,SS"}), AX | DX},
      {"pointed at 3", address_of(pointed(WORD_TYPE, 3)), code({"mov     AX,3", "add     AX,DI", "mov     DX,ES"}),
       AX | DX},
      {"pointed at 0", address_of(pointed(WORD_TYPE, 0)), code({"mov     AX,DI", "mov     DX,ES"}), AX | DX},
      // An address is 4 bytes whatever it points to.
      {"3-byte structure", address_of(global(odd, 2)), code({"mov     AX,2", "mov     DX,DS"}), AX | DX},
      {"unfinished structure", address_of(global(unfinished, 2)), code({"mov     AX,2", "mov     DX,DS"}), AX | DX},
  });
}

TEST_F(AccumulatorLoad, OneByteIntoAl) {
  check({
      {"TRUE", constant(BOOLEAN_TYPE, 1), code({"mov     AL,1"}), AX},
      {"byte 200", constant(BYTE_TYPE, 200), code({"mov     AL,200"}), AX},
      {"low byte of a constant", constant(CHAR_TYPE, 0x141), code({"mov     AL,65"}), AX},
      {"indexed global", indexed(global(BYTE_TYPE, 4)), code({"mov     AL,DS:[DI+4]"}), AX},
      {"global at 0", global(CHAR_TYPE, 0), code({"mov     AL,DS:[0]"}), AX},
      {"indexed param", indexed(param(BYTE_TYPE, 6)), code({"mov     AL,SS:[BP][DI+6]"}), AX},
      {"param", param(BYTE_TYPE, 4), code({"mov     AL,SS:[BP+4]"}), AX},
      {"indexed local", indexed(local(BYTE_TYPE, 3)), code({"mov     AL,SS:[BP][DI-3]"}), AX},
      {"boolean local", local(BOOLEAN_TYPE, 1), code({"mov     AL,SS:[BP-1]"}), AX},
      {"pointed at 5", pointed(BYTE_TYPE, 5), code({"mov     AL,ES:[DI+5]"}), AX},
      {"pointed at 0", pointed(BYTE_TYPE, 0), code({"mov     AL,ES:[DI]"}), AX},
      {"1-byte structure", global(one_byte, 2), code({"mov     AL,DS:[2]"}), AX},
      {"held byte", held(BYTE_TYPE, 1), {}, AX},
      {"byte 1 of a held word", held(BYTE_TYPE, 2, 1), code({"mov     AL,AH"}), AX},
      {"byte 2 of DX:AX", held(BYTE_TYPE, 4, 2), code({"mov     AL,DL"}), AX},
      {"byte 3 of DX:AX", held(BYTE_TYPE, 4, 3), code({"mov     AL,DH"}), AX},
  });
}

TEST_F(AccumulatorLoad, TwoBytesIntoAx) {
  check({
      {"word 300", constant(WORD_TYPE, 300), code({"mov     AX,300"}), AX},
      {"indexed global", indexed(global(WORD_TYPE, 2)), code({"mov     AX,DS:[DI+2]"}), AX},
      {"global", global(WORD_TYPE, 0), code({"mov     AX,DS:[0]"}), AX},
      {"indexed param", indexed(param(WORD_TYPE, 4)), code({"mov     AX,SS:[BP][DI+4]"}), AX},
      {"param", param(WORD_TYPE, 8), code({"mov     AX,SS:[BP+8]"}), AX},
      {"indexed local", indexed(local(WORD_TYPE, 10)), code({"mov     AX,SS:[BP][DI-10]"}), AX},
      {"local at 6", local(WORD_TYPE, 6), code({"mov     AX,SS:[BP-6]"}), AX},
      {"pointed at 3", pointed(WORD_TYPE, 3), code({"mov     AX,ES:[DI+3]"}), AX},
      {"pointed at 0", pointed(WORD_TYPE, 0), code({"mov     AX,ES:[DI]"}), AX},
      {"held word", held(WORD_TYPE, 2), {}, AX},
      {"word at byte 1 of DX:AX", held(WORD_TYPE, 4, 1), code({"mov     AL,AH", "mov     AH,DL"}), AX},
      {"word at byte 2 of DX:AX", held(WORD_TYPE, 4, 2), code({"mov     AX,DX"}), AX},
  });
}

TEST_F(AccumulatorLoad, FourBytesIntoDxAx) {
  check({
      {"held reference", held(WORD_TYPE, 4, 0, 1), {}, AX | DX},
      {"held structure", held(words, 4), {}, AX | DX},
      {"indexed global", indexed(global(WORD_TYPE, 4, 1)), code({"mov     AX,DS:[DI+4]", "mov     DX,DS:[DI+6]"}),
       AX | DX},
      {"global at 10", global(WORD_TYPE, 10, 1), code({"mov     AX,DS:[10]", "mov     DX,DS:[12]"}), AX | DX},
      {"structure global", global(words, 0), code({"mov     AX,DS:[0]", "mov     DX,DS:[2]"}), AX | DX},
      {"void reference", global(VOID_TYPE, 0, 1), code({"mov     AX,DS:[0]", "mov     DX,DS:[2]"}), AX | DX},
      {"indexed level-2 param", indexed(param(BYTE_TYPE, 4, 2)),
       code({"mov     AX,SS:[BP][DI+4]", "mov     DX,SS:[BP][DI+6]"}), AX | DX},
      {"param", param(CHAR_TYPE, 4, 1), code({"mov     AX,SS:[BP+4]", "mov     DX,SS:[BP+6]"}), AX | DX},
      {"indexed local", indexed(local(WORD_TYPE, 8, 1)), code({"mov     AX,SS:[BP][DI-8]", "mov     DX,SS:[BP][DI-6]"}),
       AX | DX},
      {"local at 6", local(WORD_TYPE, 6, 1), code({"mov     AX,SS:[BP-6]", "mov     DX,SS:[BP-4]"}), AX | DX},
      {"pointed at 3", pointed(WORD_TYPE, 3, 1), code({"mov     AX,ES:[DI+3]", "mov     DX,ES:[DI+5]"}), AX | DX},
      {"pointed at 0", pointed(WORD_TYPE, 0, 2), code({"mov     AX,ES:[DI]", "mov     DX,ES:[DI+2]"}), AX | DX},
  });
}

TEST_F(AccumulatorLoad, ALiveAccumulatorIsPushedFirst) {
  set_live(REG_AX);
  load_accumulator(global(WORD_TYPE, 4));
  EXPECT_EQ(registers().save_count, 1);
  EXPECT_EQ(live_set(), AX);
  make_live(DX);
  load_accumulator(local(WORD_TYPE, 6, 1));
  EXPECT_EQ(registers().save_count, 3);
  EXPECT_EQ(written(), code({"push    AX", "mov     AX,DS:[4]", "push    DX", "push    AX", "mov     AX,SS:[BP-6]",
                             "mov     DX,SS:[BP-4]"}));
}

TEST_F(AccumulatorLoad, PushedAddressRegistersComeBackFirst) {
  mark_pushed(REG_DI);
  load_accumulator(indexed(global(BYTE_TYPE, 4)));
  EXPECT_EQ(live_set(), AX);

  restart();
  mark_pushed(REG_ES);
  mark_pushed(REG_DI);
  set_live(REG_AX);
  load_accumulator(pointed(WORD_TYPE, 2));
  EXPECT_EQ(live_set(), AX);
  EXPECT_EQ(registers().save_count, 1);
  EXPECT_EQ(written(), code({"pop     DI", "pop     ES", "push    AX", "mov     AX,ES:[DI+2]"}));

  restart();
  mark_pushed(REG_DI);
  set_live(REG_DX);
  load_accumulator(address_of(indexed(param(WORD_TYPE, 6))));
  EXPECT_EQ(written(),
            code({"pop     DI", "push    DX", "mov     AX,6", "add     AX,BP", "add     AX,DI", "mov     DX,SS"}));
  EXPECT_EQ(live_set(), AX | DX);
}

TEST_F(AccumulatorLoad, AByteOfAPushedFourByteValue) {
  // The value was pushed as a load into DX:AX pushes it: DX first.
  mark_pushed(REG_DX);
  mark_pushed(REG_AX);
  load_accumulator(held(BYTE_TYPE, 4, 3));
  EXPECT_EQ(written(), code({"pop     AX", "pop     DX", "mov     AL,DH"}));
  EXPECT_EQ(live_set(), AX);
  EXPECT_EQ(registers().save_count, 0);
}

TEST_F(AccumulatorLoad, Failures) {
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

TEST_F(AccumulatorLoad, AFourByteHeldValueIsCheckedBeforeItsPops) {
  mark_pushed(REG_DX);
  mark_pushed(REG_AX);
  EXPECT_EQ(fatal_message([] { load_accumulator(held(WORD_TYPE, 4, 2, 1)); }), console_text(INTERNAL_ERROR_TEXT));
  EXPECT_TRUE(written().empty());
}

}  // namespace
