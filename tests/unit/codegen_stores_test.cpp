// store_operand: AL, AX or DX:AX into every kind of location, and the
// targets it refuses.
#include "codegen/stores.h"

#include "codegen_fixture.h"

namespace {

struct StoreCase {
  const char* name;
  Operand target;
  Lines lines;
};

class Store : public CodegenTest {
 protected:
  void SetUp() override {
    CodegenTest::SetUp();
    words = structure("Pair", 4);
    odd = structure("Odd", 3);
    unfinished = structure("Open", 0, false);
  }

  // The value to store is in the accumulator and the target's own address
  // registers are live; the store changes no flag.
  void check(const std::vector<StoreCase>& cases) {
    for (const StoreCase& c : cases) {
      restart();
      unsigned before = own_registers(c.target) | AX | DX;
      make_live(before);
      Operand target = c.target;
      store_operand(target);
      EXPECT_EQ(written(), c.lines) << c.name;
      EXPECT_EQ(live_set(), before) << c.name;
      EXPECT_TRUE(same_operand(target, c.target)) << c.name;
    }
  }

  uint16_t words = 0, odd = 0, unfinished = 0;
};

TEST_F(Store, OneByteFromAl) {
  check({
      {"indexed global", indexed(global(BYTE_TYPE, 4)), code({"mov     DS:[DI+4],AL"})},
      {"global", global(CHAR_TYPE, 4), code({"mov     DS:[4],AL"})},
      {"indexed param", indexed(param(BYTE_TYPE, 6)), code({"mov     SS:[BP][DI+6],AL"})},
      {"param", param(BOOLEAN_TYPE, 6), code({"mov     SS:[BP+6],AL"})},
      {"indexed local", indexed(local(BYTE_TYPE, 3)), code({"mov     SS:[BP][DI-3],AL"})},
      {"local", local(BYTE_TYPE, 3), code({"mov     SS:[BP-3],AL"})},
      {"pointed at 5", pointed(BYTE_TYPE, 5), code({"mov     ES:[DI+5],AL"})},
      {"pointed at 0", pointed(BYTE_TYPE, 0), code({"mov     ES:[DI],AL"})},
  });
}

TEST_F(Store, TwoBytesFromAx) {
  check({
      {"indexed global", indexed(global(WORD_TYPE, 4)), code({"mov     DS:[DI+4],AX"})},
      {"global", global(WORD_TYPE, 0), code({"mov     DS:[0],AX"})},
      {"indexed param", indexed(param(WORD_TYPE, 6)), code({"mov     SS:[BP][DI+6],AX"})},
      {"param", param(WORD_TYPE, 6), code({"mov     SS:[BP+6],AX"})},
      {"indexed local", indexed(local(WORD_TYPE, 8)), code({"mov     SS:[BP][DI-8],AX"})},
      {"local at 2", local(WORD_TYPE, 2), code({"mov     SS:[BP-2],AX"})},
      {"pointed at 3", pointed(WORD_TYPE, 3), code({"mov     ES:[DI+3],AX"})},
      {"pointed at 0", pointed(WORD_TYPE, 0), code({"mov     ES:[DI],AX"})},
  });
}

TEST_F(Store, FourBytesFromDxAx) {
  check({
      {"indexed global", indexed(global(WORD_TYPE, 4, 1)), code({"mov     DS:[DI+4],AX", "mov     DS:[DI+6],DX"})},
      {"global at 10", global(WORD_TYPE, 10, 2), code({"mov     DS:[10],AX", "mov     DS:[12],DX"})},
      {"structure global", global(words, 0), code({"mov     DS:[0],AX", "mov     DS:[2],DX"})},
      {"indexed param", indexed(param(CHAR_TYPE, 6, 1)), code({"mov     SS:[BP][DI+6],AX", "mov     SS:[BP][DI+8],DX"})},
      {"param", param(WORD_TYPE, 4, 1), code({"mov     SS:[BP+4],AX", "mov     SS:[BP+6],DX"})},
      {"indexed local", indexed(local(WORD_TYPE, 8, 1)), code({"mov     SS:[BP][DI-8],AX", "mov     SS:[BP][DI-6],DX"})},
      {"local at 6", local(WORD_TYPE, 6, 1), code({"mov     SS:[BP-6],AX", "mov     SS:[BP-4],DX"})},
      {"pointed at 3", pointed(WORD_TYPE, 3, 1), code({"mov     ES:[DI+3],AX", "mov     ES:[DI+5],DX"})},
      {"pointed at 0", pointed(WORD_TYPE, 0, 1), code({"mov     ES:[DI],  AX", "mov     ES:[DI+2],DX"})},
  });
}

TEST_F(Store, PushedAddressRegistersComeBackFirst) {
  set_live(REG_AX);
  mark_pushed(REG_DI);
  mark_pushed(REG_ES);  // pushed above DI, so it comes back too
  store_operand(indexed(global(WORD_TYPE, 4)));
  EXPECT_EQ(written(), code({"pop     ES", "pop     DI", "mov     DS:[DI+4],AX"}));
  EXPECT_EQ(registers().save_count, 0);
}

TEST_F(Store, RefusedTargets) {
  Operand held_result = held(WORD_TYPE, 2);
  Operand string_value = pool_string(0);
  string_value.is_value = true;
  const struct {
    const char* name;
    Operand target;
    const char* message;
  } cases[] = {
      {"constant", constant(BYTE_TYPE, 1), ASSIGNMENT_NOT_ALLOWED_TEXT},
      {"TRUE", constant(BOOLEAN_TYPE, 1), ASSIGNMENT_NOT_ALLOWED_TEXT},
      {"NULL", null_reference(), ASSIGNMENT_NOT_ALLOWED_TEXT},
      {"address of a variable", address_of(global(WORD_TYPE, 0)), ASSIGNMENT_NOT_ALLOWED_TEXT},
      {"string", pool_string(0), ASSIGNMENT_NOT_ALLOWED_TEXT},
      {"unfinished structure", global(unfinished, 0), NOT_DEFINED_TEXT},
      {"call result", held_result, NOT_IMPLEMENTED_TEXT},
      {"string as a value", string_value, NOT_IMPLEMENTED_TEXT},
      {"void variable", global(VOID_TYPE, 0), NOT_IMPLEMENTED_TEXT},
      {"3-byte structure", local(odd, 4), NOT_IMPLEMENTED_TEXT},
  };
  for (const auto& c : cases) {
    restart();
    EXPECT_EQ(fatal_message([&] { store_operand(c.target); }), console_text(c.message)) << c.name;
    EXPECT_TRUE(written().empty()) << c.name;
  }
}

}  // namespace
