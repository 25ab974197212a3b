// store_operand: the pops of pushed address registers before a store, and
// the targets it refuses (what every kind of store leaves is run in
// tests/execution).
#include "codegen/stores.h"

#include "codegen_fixture.h"

namespace {

// Drives store_operand directly: a test sets up register state or an operand by hand, makes the
// call, and compares the lines emitted or the fatal message raised. SetUp declares the two
// structure types the refusal table needs, one of 3 bytes and one left unfinished.
class Store : public CodegenTest {
 protected:
  void SetUp() override {
    CodegenTest::SetUp();
    odd = structure("Odd", 3);
    unfinished = structure("Open", 0, false);
  }

  uint16_t odd = 0, unfinished = 0;
};

TEST_F(Store, PushedAddressRegistersComeBackFirst) {
  // AX holds the value to be stored; the pops before the store touch only ES and DI.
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
  // The same string is tried both ways: plain, it is refused as an assignment target; marked as a
  // value, as not implemented.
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
    // The refusal has to come before any line is emitted, so a rejected store leaves no
    // half-written code.
    EXPECT_TRUE(written().empty()) << c.name;
  }
}

}  // namespace
