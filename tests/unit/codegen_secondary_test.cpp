// load_secondary and load_pointer where no program shows what they do: the
// four-byte load into BX:CX (a program reaches it only to be refused), the
// register bookkeeping, the pops of pushed registers, and the refusals.
// What every kind of right operand and pointer loads is run in
// tests/execution.
#include "codegen/binary_ops.h"
#include "codegen/loads.h"
#include "codegen/pointer_load.h"
#include "codegen_fixture.h"

namespace {

// One row of a load_secondary table. The rows expect 0 for `live_after`: the operand's own
// registers are used up by the load, and the BX and CX it fills are not reported as live.
struct LoadCase {
  const char* name;
  Operand op;
  Lines lines;
  unsigned live_after;
};

class SecondaryLoad : public CodegenTest {
 protected:
  // The base SetUp resets the type table, so the types can only be added after it. Sizes 4 and 3
  // give a structure that fits BX:CX and one that fits no register width.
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
      load_secondary(c.op);
      EXPECT_EQ(written(), c.lines) << c.name;
      EXPECT_EQ(live_set(), c.live_after) << c.name;
      EXPECT_EQ(registers().save_count, 0) << c.name;
    }
  }

  uint16_t words = 0, odd = 0, unfinished = 0;
};

// BX takes the low word and CX the high word, 2 bytes further on: 8 and 10 for the structure
// global. The last row reads memory at 4 and 6, where load_accumulator would build the address
// itself from offset 4 and DS.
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

// The constant load pushes a live AX and clears its flag. The later load of the left operand finds
// AX not live and pops it, so the value returns without a further move. Leaving out that second
// load would leave the push without its pop.
TEST_F(SecondaryLoad, AConstantSavesALiveAccumulator) {
  set_live(REG_AX);
  Operand left = held(WORD_TYPE, 2);
  load_secondary(constant(WORD_TYPE, 7));
  EXPECT_EQ(live_set(), 0u);
  load_accumulator(left);
  EXPECT_EQ(written(), code({"push    AX", "mov     BX,7", "pop     AX"}));
  EXPECT_EQ(live_set(), AX);
}

// A variable is read straight into BX and CX, so the left operand can stay in DX:AX throughout and
// both flags remain set.
TEST_F(SecondaryLoad, AVariableSavesNothing) {
  make_live(AX | DX);
  load_secondary(global(WORD_TYPE, 4, 1));
  EXPECT_EQ(live_set(), AX | DX);
  EXPECT_EQ(written(), code({"mov     BX,DS:[4]", "mov     CX,DS:[6]"}));
}

// ES was pushed before DI, so DI comes back first. Both are released once the two words have been
// read.
TEST_F(SecondaryLoad, PushedAddressRegistersComeBackFirst) {
  mark_pushed(REG_ES);
  mark_pushed(REG_DI);
  load_secondary(pointed(WORD_TYPE, 6, 1));
  EXPECT_EQ(written(), code({"pop     DI", "pop     ES", "mov     BX,ES:[DI+6]", "mov     CX,ES:[DI+8]"}));
  EXPECT_EQ(live_set(), 0u);
}

// Four-byte parameters and locals are refused here, although load_accumulator takes them; held,
// global and pointed-to values are the 4-byte sources that load. NULL and string operands are
// refused too. A held reference at byte 2 would end at byte 6 of a 4-byte value.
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

// A field of a structure returned in DX:AX: a value that was pushed comes
// back whole first, and once the field is taken the rest of the value is no
// longer needed.
class FieldOfHeldValue : public SecondaryLoad {};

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

// Once the word has moved to AX, the DX flag must be cleared, or a later operator that overwrites
// DX would save a value nobody needs.
TEST_F(FieldOfHeldValue, AsTheLeftOperandDxIsNoLongerLive) {
  make_live(AX | DX);
  load_accumulator(held(WORD_TYPE, 4, 2));
  EXPECT_EQ(written(), code({"mov     AX,DX"}));
  EXPECT_EQ(live_set(), AX);
}

// load_pointer: the far pointer into ES:DI; the operand becomes the object
// it points to.
class PointerLoad : public SecondaryLoad {};

// The pointer is popped whole, AX before DX, and then copied. AX and DX are released, leaving only
// ES:DI live.
TEST_F(PointerLoad, FromPushedRegisters) {
  mark_pushed(REG_DX);
  mark_pushed(REG_AX);
  Operand op = held(WORD_TYPE, 4, 0, 1);
  load_pointer(op);
  EXPECT_EQ(written(), code({"pop     AX", "pop     DX", "mov     ES,DX", "mov     DI,AX"}));
  EXPECT_EQ(live_set(), DI | ES);
}

TEST_F(PointerLoad, Failures) {
  // A named variable is needed because load_pointer changes the operand it is given. NULL and a
  // string are not pointers stored in memory or held in DX:AX, so there is nothing for it to load
  // from.
  Operand null = null_reference();
  EXPECT_EQ(fatal_message([&] { load_pointer(null); }), console_text(INTERNAL_ERROR_TEXT));
  restart();
  Operand text = pool_string(3);
  EXPECT_EQ(fatal_message([&] { load_pointer(text); }), console_text(INTERNAL_ERROR_TEXT));
}

}  // namespace
