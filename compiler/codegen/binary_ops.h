// The binary operators, once both operands are in registers.
#pragma once

#include <cstdint>

enum OperatorCode : uint16_t {
  OP_OR = 1, OP_XOR = 2, OP_AND = 3,
  OP_LT = 4, OP_LE = 5, OP_EQ = 6, OP_NE = 7, OP_GE = 8, OP_GT = 9,
  OP_ADD = 10, OP_SUB = 11, OP_MUL = 12, OP_DIV = 13, OP_MOD = 14,
};

inline bool is_comparison(uint16_t op) { return op >= OP_LT && op <= OP_GT; }

// Precondition: the left operand in AL/AX, the right one in BL/BX, both of
// `type`. Writes the operation; the result is in AL/AX (a comparison leaves
// 0 or 1 in AL). Gives the result type: `type`, or BOOLEAN_TYPE for a
// comparison.
uint16_t emit_binary_op(uint16_t type, uint16_t op);

// Precondition: a reference in DX:AX. "=" or "!=" with NULL, by testing both
// words for zero: AL becomes 1 when the comparison holds, and DX is no longer
// live. Any other operator ends with "Неопpеделенная опеpация".
void emit_null_comparison(uint16_t op);
