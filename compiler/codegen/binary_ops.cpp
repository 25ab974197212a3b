// emit_binary_op: one binary operator on AL/AX (left) and BL/BX (right),
// unsigned throughout; the result in AL/AX, a comparison's 0 or 1 in AL.
#include "codegen/binary_ops.h"

#include <string_view>

#include "codegen/instruction_text.h"
#include "codegen/labels.h"
#include "codegen/registers.h"
#include "decl/tables.h"
#include "front/diagnostics.h"
#include "front/writer.h"

namespace {

// The lines of an arithmetic or logic operator at one width.
struct OperatorLines {
  bool saves_dx;  // the operation overwrites DX
  std::string_view lines[3];  // empty past the last
};

struct OperatorRow {
  uint16_t op;
  OperatorLines byte_form;  // boolean, byte
  OperatorLines word_form;  // word
};

// "mul     BL" leaves DX alone, but the byte multiplication saves DX as the
// word one does.
constexpr OperatorRow OPERATOR_ROWS[] = {
    {OP_OR, {false, {"or      AL,BL"}}, {false, {"or      AX,BX"}}},
    {OP_XOR, {false, {"xor     AL,BL"}}, {false, {"xor     AX,BX"}}},
    {OP_AND, {false, {"and     AL,BL"}}, {false, {"and     AX,BX"}}},
    {OP_ADD, {false, {"add     AL,BL"}}, {false, {"add     AX,BX"}}},
    {OP_SUB, {false, {"sub     AL,BL"}}, {false, {"sub     AX,BX"}}},
    {OP_MUL, {true, {"mul     BL"}}, {true, {"mul     BX"}}},
    {OP_DIV, {false, {"xor     AH,AH", "div     BL"}}, {true, {"xor     DX,DX", "div     BX"}}},
    {OP_MOD,
     {false, {"xor     AH,AH", "div     BL", "mov     AL,AH"}},
     {true, {"xor     DX,DX", "div     BX", "mov     AX,DX"}}},
};

// The jump that skips "mov     CL,1" when the comparison is false.
struct ComparisonJump {
  uint16_t op;
  const char* jump;
};

constexpr ComparisonJump COMPARISON_JUMPS[] = {
    {OP_LT, "jae     @"}, {OP_LE, "ja      @"}, {OP_EQ, "jne     @"},
    {OP_NE, "je      @"}, {OP_GE, "jb      @"}, {OP_GT, "jbe     @"},
};

enum class OperandClass { BOOLEAN, CHAR, BYTE, WORD, OTHER };

// The predefined types keep their fixed rows and no declaration can take
// their names, so the row tells the class.
OperandClass operand_class(uint16_t type) {
  switch (type) {
    case BOOLEAN_TYPE: return OperandClass::BOOLEAN;
    case CHAR_TYPE: return OperandClass::CHAR;
    case BYTE_TYPE: return OperandClass::BYTE;
    case WORD_TYPE: return OperandClass::WORD;
    default: return OperandClass::OTHER;
  }
}

// Comparison to boolean: CL is 0, `compare_line` sets the flags, `jump`
// skips "mov     CL,1" when the comparison is false, and AL takes CL.
void emit_boolean_of(const char* compare_line, const char* jump) {
  Label label = new_label();
  emit_fixed_line<"xor     CL,CL">();
  emit_line(0, compare_line);
  emit_label_code(jump, label);
  emit_fixed_line<"mov     CL,1">();
  place_label(label, "mov     AL,CL");
}

void emit_comparison(uint16_t op, const char* compare_line) {
  const char* jump = nullptr;
  for (const ComparisonJump& entry : COMPARISON_JUMPS) {
    if (entry.op == op) jump = entry.jump;
  }
  emit_boolean_of(compare_line, jump);
}

void emit_operator_lines(const OperatorLines& form) {
  if (form.saves_dx) save_register(REG_DX);
  for (std::string_view line : form.lines) {
    if (!line.empty()) emit_line(0, line);
  }
}

void emit_arithmetic(uint16_t op, bool word) {
  for (const OperatorRow& row : OPERATOR_ROWS) {
    if (row.op == op) return emit_operator_lines(word ? row.word_form : row.byte_form);
  }
  internal_error();
}

bool is_logic(uint16_t op) { return op == OP_OR || op == OP_XOR || op == OP_AND; }

// Any operator on bytes or words.
uint16_t emit_number_operator(uint16_t type, uint16_t op, bool word) {
  if (is_comparison(op)) {
    emit_comparison(op, word ? "cmp     AX,BX" : "cmp     AL,BL");
    return BOOLEAN_TYPE;
  }
  emit_arithmetic(op, word);
  return type;
}

}  // namespace

void emit_null_comparison(uint16_t op) {
  const char* jump = op == OP_EQ ? "jnz     @" : op == OP_NE ? "jz      @" : nullptr;
  if (!jump) fatal_error(Msg::UNDEFINED_OPERATION);
  emit_boolean_of("or      DX,AX", jump);
  clear_live(REG_DX);
}

uint16_t emit_binary_op(uint16_t type, uint16_t op) {
  bool known_op = op >= OP_OR && op <= OP_MOD;
  switch (operand_class(type)) {
    case OperandClass::BOOLEAN:
      if (!is_logic(op)) break;
      emit_arithmetic(op, false);
      return type;
    case OperandClass::CHAR:
      if (!is_comparison(op)) break;
      emit_comparison(op, "cmp     AL,BL");
      return BOOLEAN_TYPE;
    case OperandClass::BYTE:
      if (known_op) return emit_number_operator(type, op, false);
      break;
    case OperandClass::WORD:
      if (known_op) return emit_number_operator(type, op, true);
      break;
    case OperandClass::OTHER:
      break;
  }
  refuse_without_code();
}
