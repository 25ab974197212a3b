// emit_binary_op: one binary operator on AL/AX (left) and BL/BX (right),
// unsigned throughout; the result in AL/AX, a comparison's 0 or 1 in AL.
#include "codegen/binary_ops.h"

#include <array>
#include <cstdint>
#include <iterator>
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
  StoredLine lines[3];  // empty past the last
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
void emit_boolean_of(const StoredLine& compare_line, const char* jump) {
  Label label = new_label();
  emit_fixed_line<"xor     CL,CL">();
  emit_stored_line(compare_line);
  emit_label_code(jump, label);
  emit_fixed_line<"mov     CL,1">();
  place_label(label, "mov     AL,CL");
}

constexpr StoredLine COMPARE_BYTES{"cmp     AL,BL"};
constexpr StoredLine COMPARE_WORDS{"cmp     AX,BX"};

void emit_comparison(uint16_t op, const StoredLine& compare_line) {
  const char* jump = nullptr;
  for (const ComparisonJump& entry : COMPARISON_JUMPS) {
    if (entry.op == op) jump = entry.jump;
  }
  emit_boolean_of(compare_line, jump);
}

void emit_operator_lines(const OperatorLines& form) {
  if (form.saves_dx) save_register(REG_DX);
  for (const StoredLine& line : form.lines) {
    if (!line.empty()) emit_stored_line(line);
  }
}

// The row of OPERATOR_ROWS of each operator code, -1 for a code without one.
constexpr std::array<int8_t, OP_MOD + 1> make_operator_row_index() {
  std::array<int8_t, OP_MOD + 1> index{};
  for (int8_t& row : index) row = -1;
  for (size_t row = 0; row < std::size(OPERATOR_ROWS); ++row) index[OPERATOR_ROWS[row].op] = static_cast<int8_t>(row);
  return index;
}

constexpr std::array<int8_t, OP_MOD + 1> OPERATOR_ROW_INDEX = make_operator_row_index();

void emit_arithmetic(uint16_t op, bool word) {
  if (op >= OPERATOR_ROW_INDEX.size() || OPERATOR_ROW_INDEX[op] < 0) internal_error();
  const OperatorRow& row = OPERATOR_ROWS[OPERATOR_ROW_INDEX[op]];
  emit_operator_lines(word ? row.word_form : row.byte_form);
}

bool is_logic(uint16_t op) { return op == OP_OR || op == OP_XOR || op == OP_AND; }

// Any operator on bytes or words.
uint16_t emit_number_operator(uint16_t type, uint16_t op, bool word) {
  if (is_comparison(op)) {
    emit_comparison(op, word ? COMPARE_WORDS : COMPARE_BYTES);
    return BOOLEAN_TYPE;
  }
  emit_arithmetic(op, word);
  return type;
}

}  // namespace

void emit_null_comparison(uint16_t op) {
  const char* jump = op == OP_EQ ? "jnz     @" : op == OP_NE ? "jz      @" : nullptr;
  if (!jump) fatal_error(Msg::UNDEFINED_OPERATION);
  static constexpr StoredLine NULL_TEST{"or      DX,AX"};
  emit_boolean_of(NULL_TEST, jump);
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
      emit_comparison(op, COMPARE_BYTES);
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
