// emit_binary_op: the combinations of type and operator it refuses, with
// nothing written (what the operators compute is run in tests/execution).
#include "codegen/binary_ops.h"

#include "codegen_fixture.h"

namespace {

using BinaryOperator = CodegenTest;

TEST_F(BinaryOperator, RefusedCombinations) {
  // Two bytes wide like a word, yet refused: the size of a type alone does not admit it to
  // arithmetic. The entry survives the restarts below, which leave the type table as it is.
  uint16_t pair = structure("Pair", 2);
  const struct {
    uint16_t type, op;
  } cases[] = {
      {BOOLEAN_TYPE, OP_EQ}, {BOOLEAN_TYPE, OP_ADD}, {CHAR_TYPE, OP_ADD}, {CHAR_TYPE, OP_AND},
      {pair, OP_ADD},        {VOID_TYPE, OP_OR},     {WORD_TYPE, 0},      {BYTE_TYPE, 15},
  };
  for (const auto& c : cases) {
    restart();
    EXPECT_EQ(fatal_message([&] { emit_binary_op(c.type, c.op); }), console_text(INTERNAL_ERROR_TEXT))
        << c.type << " op " << c.op;
    // The refusal must come before the first line is written, so no half-finished sequence is left
    // in the output.
    EXPECT_TRUE(written().empty());
  }
}

}  // namespace
