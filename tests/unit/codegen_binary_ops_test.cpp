// emit_binary_op: the lines of each operator per operand class, the
// comparison sequence with its label, and the refused combinations.
#include "codegen/binary_ops.h"

#include "codegen_fixture.h"

namespace {

struct OperatorCase {
  uint16_t type;
  uint16_t op;
  Lines lines;
  uint16_t result;
};

// With label_counter at 12.
Lines comparison(const char* compare, const char* jump) {
  return code({"xor     CL,CL", compare, std::string(jump) + "00012", "mov     CL,1", "@00012: mov     AL,CL"});
}

class BinaryOperator : public CodegenTest {
 protected:
  void check(const std::vector<OperatorCase>& cases, unsigned live_before) {
    for (const OperatorCase& c : cases) {
      restart();
      make_live(live_before);
      writer().label_counter = 12;
      bool compares = is_comparison(c.op);
      EXPECT_EQ(emit_binary_op(c.type, c.op), c.result) << c.type << " op " << c.op;
      EXPECT_EQ(written(), c.lines) << c.type << " op " << c.op;
      EXPECT_EQ(writer().label_counter, compares ? 13 : 12) << c.type << " op " << c.op;
    }
  }
};

TEST_F(BinaryOperator, Bytes) {
  check({
            {BYTE_TYPE, OP_OR, code({"or      AL,BL"}), BYTE_TYPE},
            {BYTE_TYPE, OP_XOR, code({"xor     AL,BL"}), BYTE_TYPE},
            {BYTE_TYPE, OP_AND, code({"and     AL,BL"}), BYTE_TYPE},
            {BYTE_TYPE, OP_ADD, code({"add     AL,BL"}), BYTE_TYPE},
            {BYTE_TYPE, OP_SUB, code({"sub     AL,BL"}), BYTE_TYPE},
            {BYTE_TYPE, OP_MUL, code({"mul     BL"}), BYTE_TYPE},
            {BYTE_TYPE, OP_DIV, code({"xor     AH,AH", "div     BL"}), BYTE_TYPE},
            {BYTE_TYPE, OP_MOD, code({"xor     AH,AH", "div     BL", "mov     AL,AH"}), BYTE_TYPE},
            {BYTE_TYPE, OP_LT, comparison("cmp     AL,BL", "jae     @"), BOOLEAN_TYPE},
            {BYTE_TYPE, OP_LE, comparison("cmp     AL,BL", "ja      @"), BOOLEAN_TYPE},
            {BYTE_TYPE, OP_EQ, comparison("cmp     AL,BL", "jne     @"), BOOLEAN_TYPE},
            {BYTE_TYPE, OP_NE, comparison("cmp     AL,BL", "je      @"), BOOLEAN_TYPE},
            {BYTE_TYPE, OP_GE, comparison("cmp     AL,BL", "jb      @"), BOOLEAN_TYPE},
            {BYTE_TYPE, OP_GT, comparison("cmp     AL,BL", "jbe     @"), BOOLEAN_TYPE},
        },
        AX);
}

TEST_F(BinaryOperator, Words) {
  check({
            {WORD_TYPE, OP_OR, code({"or      AX,BX"}), WORD_TYPE},
            {WORD_TYPE, OP_XOR, code({"xor     AX,BX"}), WORD_TYPE},
            {WORD_TYPE, OP_AND, code({"and     AX,BX"}), WORD_TYPE},
            {WORD_TYPE, OP_ADD, code({"add     AX,BX"}), WORD_TYPE},
            {WORD_TYPE, OP_SUB, code({"sub     AX,BX"}), WORD_TYPE},
            {WORD_TYPE, OP_MUL, code({"mul     BX"}), WORD_TYPE},
            {WORD_TYPE, OP_DIV, code({"xor     DX,DX", "div     BX"}), WORD_TYPE},
            {WORD_TYPE, OP_MOD, code({"xor     DX,DX", "div     BX", "mov     AX,DX"}), WORD_TYPE},
            {WORD_TYPE, OP_LT, comparison("cmp     AX,BX", "jae     @"), BOOLEAN_TYPE},
            {WORD_TYPE, OP_LE, comparison("cmp     AX,BX", "ja      @"), BOOLEAN_TYPE},
            {WORD_TYPE, OP_EQ, comparison("cmp     AX,BX", "jne     @"), BOOLEAN_TYPE},
            {WORD_TYPE, OP_NE, comparison("cmp     AX,BX", "je      @"), BOOLEAN_TYPE},
            {WORD_TYPE, OP_GE, comparison("cmp     AX,BX", "jb      @"), BOOLEAN_TYPE},
            {WORD_TYPE, OP_GT, comparison("cmp     AX,BX", "jbe     @"), BOOLEAN_TYPE},
        },
        AX);
}

TEST_F(BinaryOperator, BooleansAndCharacters) {
  check({
            {BOOLEAN_TYPE, OP_OR, code({"or      AL,BL"}), BOOLEAN_TYPE},
            {BOOLEAN_TYPE, OP_XOR, code({"xor     AL,BL"}), BOOLEAN_TYPE},
            {BOOLEAN_TYPE, OP_AND, code({"and     AL,BL"}), BOOLEAN_TYPE},
            {CHAR_TYPE, OP_LT, comparison("cmp     AL,BL", "jae     @"), BOOLEAN_TYPE},
            {CHAR_TYPE, OP_EQ, comparison("cmp     AL,BL", "jne     @"), BOOLEAN_TYPE},
            {CHAR_TYPE, OP_GT, comparison("cmp     AL,BL", "jbe     @"), BOOLEAN_TYPE},
        },
        AX);
}

TEST_F(BinaryOperator, OperatorsThatOverwriteDxSaveItWhenLive) {
  check({
            {WORD_TYPE, OP_MOD, code({"push    DX", "xor     DX,DX", "div     BX", "mov     AX,DX"}), WORD_TYPE},
            {WORD_TYPE, OP_DIV, code({"push    DX", "xor     DX,DX", "div     BX"}), WORD_TYPE},
            {WORD_TYPE, OP_MUL, code({"push    DX", "mul     BX"}), WORD_TYPE},
            {BYTE_TYPE, OP_MUL, code({"push    DX", "mul     BL"}), BYTE_TYPE},
            {BYTE_TYPE, OP_DIV, code({"xor     AH,AH", "div     BL"}), BYTE_TYPE},
            {BYTE_TYPE, OP_MOD, code({"xor     AH,AH", "div     BL", "mov     AL,AH"}), BYTE_TYPE},
            {WORD_TYPE, OP_ADD, code({"add     AX,BX"}), WORD_TYPE},
        },
        AX | DX);
}

TEST_F(BinaryOperator, ConsecutiveComparisonsTakeConsecutiveLabels) {
  writer().label_counter = 99;
  emit_binary_op(WORD_TYPE, OP_NE);
  emit_binary_op(BOOLEAN_TYPE, OP_AND);
  emit_binary_op(BYTE_TYPE, OP_GE);
  EXPECT_EQ(writer().label_counter, 101);
  EXPECT_EQ(written(), code({"xor     CL,CL", "cmp     AX,BX", "je      @00099", "mov     CL,1", "@00099: mov     AL,CL",
                             "and     AL,BL", "xor     CL,CL", "cmp     AL,BL", "jb      @00100", "mov     CL,1",
                             "@00100: mov     AL,CL"}));
}

TEST_F(BinaryOperator, RefusedCombinations) {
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
    EXPECT_TRUE(written().empty());
  }
}

}  // namespace
