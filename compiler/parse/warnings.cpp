/*
 * Follows the values of constant expressions while they are compiled and warns when a comparison
 * is settled by a type's range or when byte arithmetic wraps before it reaches a word. Each
 * operand's facts carry two results, one exact and one cut to the operand's width, and a
 * difference between them shows that something was lost. Facts start at a token, are filled by a
 * primary and are then merged operator by operator into the left side. The last expression's facts
 * stay in the statement state for the later check against a target. Operands are only read here.
 */
#include "parse/warnings.h"

#include <string>
#include <utility>

#include "codegen/binary_ops.h"
#include "decl/tables.h"
#include "compilation.h"
#include "front/reader.h"

namespace {

bool is_number_type(uint16_t type) { return type == BYTE_TYPE || type == WORD_TYPE; }

bool is_plain_number(const Operand& op) { return op.ref_level == 0 && op.is_value && is_number_type(op.type); }

uint16_t largest_value(uint16_t type) { return type == BYTE_TYPE ? 255 : 65535; }

// Dereferences the observer unchecked, so the checks that end here may run only while one is
// given.
void warn(const OperandFacts& at, const std::string& text) {
  observer()->warning({at.line, at.column, text});
}

// The exact value of `left CODE right`; false when it is not a number the
// checks follow (a comparison, a division by zero, a bitwise operation on a
// value out of range).
bool exact_result(uint16_t code, int64_t left, int64_t right, int64_t& result) {
  // These three skip the range test below, so an exact result may be negative or above 65535: 0 -
  // 1 stays -1.
  switch (code) {
    case OP_ADD: result = left + right; return true;
    case OP_SUB: result = left - right; return true;
    case OP_MUL: result = left * right; return true;
    default: break;
  }
  if (left < 0 || right < 0 || left > 65535 || right > 65535) return false;
  switch (code) {
    case OP_DIV: if (right == 0) return false; result = left / right; return true;
    case OP_MOD: if (right == 0) return false; result = left % right; return true;
    case OP_AND: result = left & right; return true;
    case OP_OR: result = left | right; return true;
    case OP_XOR: result = left ^ right; return true;
    default: return false;
  }
}

// The comparison written the other way round: "c < v" is "v > c".
uint16_t mirrored(uint16_t code) {
  switch (code) {
    case OP_LT: return OP_GT;
    case OP_LE: return OP_GE;
    case OP_GT: return OP_LT;
    case OP_GE: return OP_LE;
    default: return code;
  }
}

// Whether "v CODE c" holds for every v from 0 to `largest` (1), for none
// (0), or depends on v (-1).
int decided_by_range(uint16_t code, uint32_t c, uint32_t largest) {
  switch (code) {
    // For a byte, c = 256 gives 1, c = 0 gives 0 and c = 10 gives -1.
    case OP_LT: return c > largest ? 1 : c == 0 ? 0 : -1;
    case OP_LE: return c >= largest ? 1 : -1;
    case OP_GT: return c >= largest ? 0 : -1;
    case OP_GE: return c == 0 ? 1 : c > largest ? 0 : -1;
    case OP_EQ: return c > largest ? 0 : -1;
    case OP_NE: return c > largest ? 1 : -1;
    default: return -1;
  }
}

}  // namespace

OperandFacts facts_at_token() {
  OperandFacts facts;
  facts.line = reader().line_number;
  facts.column = error_column();
  return facts;
}

void note_primary(const Operand& op, OperandFacts& facts) {
  facts.constant = op.kind == OperandKind::CONST && is_plain_number(op);
  facts.exact = op.offset;
  facts.computed = op.offset;
}

void check_comparison(uint16_t code, const Operand& left, const Operand& right, const OperandFacts& left_facts,
                      const OperandFacts& right_facts) {
  if (!is_comparison(code) || !is_plain_number(left) || !is_plain_number(right)) return;
  // Exactly one side must be known: the other supplies the range.
  if (left_facts.constant == right_facts.constant) return;
  const Operand& variable = left_facts.constant ? right : left;
  // The wrapped value is taken, since that is what the program compares.
  uint16_t constant = left_facts.constant ? left_facts.computed : right_facts.computed;
  // The table expects the variable on the left, so "300 > v" is judged as "v < 300", always true
  // for a byte.
  uint16_t code_for_variable = left_facts.constant ? mirrored(code) : code;
  int decided = decided_by_range(code_for_variable, constant, largest_value(variable.type));
  if (decided < 0) return;
  std::string outcome = decided ? "always true" : "always false";
  if (variable.type == BYTE_TYPE && constant > 255) {
    warn(left_facts, "a byte compared with " + std::to_string(constant) + ": " + outcome +
                         ", for a byte holds 0 to 255 and wraps to 0 after 255");
  } else {
    warn(left_facts, "comparison " + outcome + ": a " + (variable.type == BYTE_TYPE ? "byte" : "word") +
                         " holds 0 to " + std::to_string(largest_value(variable.type)));
  }
}

void note_operator(uint16_t code, uint16_t result_type, OperandFacts& facts, const OperandFacts& right) {
  // The value the program computes is the exact result of the computed
  // operands, cut to the width of `result_type`; a divisor that wrapped to 0 leaves
  // it unknown.
  int64_t exact = 0;
  // Both results go to locals first, because the second call still needs the old facts.
  int64_t computed = 0;
  facts.constant = facts.constant && right.constant && is_number_type(result_type) &&
                   exact_result(code, facts.exact, right.exact, exact) &&
                   exact_result(code, facts.computed, right.computed, computed);
  if (!facts.constant) return;
  facts.exact = exact;
  // The largest value is all one bits and so serves as a mask: as bytes, 200 + 100 keeps exact 300
  // but computed 44, and 0 - 1 computes 255.
  facts.computed = static_cast<uint16_t>(computed & largest_value(result_type));
}

// Unknown results are stored too, so an earlier constant never lingers.
void note_expression(const OperandFacts& facts) { statement_state().last_expression = facts; }

// Must run before another expression is compiled, and while the value still has its own type.
void check_fitted_value(uint16_t target_type, const Operand& value) {
  if (target_type != WORD_TYPE || value.type != BYTE_TYPE || !is_plain_number(value)) return;
  const OperandFacts& last_expression = statement_state().last_expression;
  if (!last_expression.constant || last_expression.exact == last_expression.computed) return;
  warn(last_expression, "constant byte arithmetic gives " + std::to_string(last_expression.computed) + ", not " +
                            std::to_string(last_expression.exact) +
                            ": its operands are bytes, and the word it is given to does not widen it");
}
