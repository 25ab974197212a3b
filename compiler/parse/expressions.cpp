// compile_expression: precedence climbing without a tree. A primary is only
// described by an Operand; an operator loads its right operand into BL/BX
// first and its left one into AL/AX second, and leaves the result held in
// registers. The final load or store is the caller's. Each nested call
// counts towards a depth bound, so that no source can exhaust the
// compiler's own stack.
#include "parse/expressions.h"

#include <array>
#include <iterator>

#include "codegen/binary_ops.h"
#include "codegen/loads.h"
#include "codegen/registers.h"
#include "codegen/unary_ops.h"
#include "compilation.h"
#include "decl/tables.h"
#include "front/diagnostics.h"
#include "parse/designators.h"
#include "parse/literals.h"
#include "parse/nesting.h"
#include "parse/statements.h"
#include "parse/warnings.h"

namespace {

// The priority that binds tightest: the operand of "!" takes no operator.
constexpr uint16_t TIGHTEST_PRIORITY = 4;

// `facts` is given only while an observer is (parse/warnings.h).
void compile_operand(ExpressionContext context, uint16_t above, Operand& op, OperandFacts* facts);

// An operator's code and priority; priority 0 for a token that is none.
struct BinaryOperator {
  uint16_t code = 0;
  uint16_t priority = 0;
};

struct OperatorSpelling {
  const char* token;
  BinaryOperator binary;
};

constexpr OperatorSpelling BINARY_OPERATORS[] = {
    {"|", {OP_OR, 1}},  {"^", {OP_XOR, 1}}, {"&", {OP_AND, 1}},  {"<", {OP_LT, 2}},  {"<=", {OP_LE, 2}},
    {"=", {OP_EQ, 2}},  {"!=", {OP_NE, 2}}, {">=", {OP_GE, 2}},  {">", {OP_GT, 2}},  {"+", {OP_ADD, 3}},
    {"-", {OP_SUB, 3}}, {"*", {OP_MUL, 4}}, {"/", {OP_DIV, 4}},  {"%", {OP_MOD, 4}},
};

// Operators are one character, or one followed by "=": the operator of
// each first character, per form, priority 0 where there is none.
struct OperatorIndex {
  std::array<BinaryOperator, 256> single{};
  std::array<BinaryOperator, 256> with_equals{};
};

constexpr OperatorIndex make_operator_index() {
  OperatorIndex index;
  for (const OperatorSpelling& spelling : BINARY_OPERATORS) {
    auto first = static_cast<unsigned char>(spelling.token[0]);
    (spelling.token[1] == '\0' ? index.single : index.with_equals)[first] = spelling.binary;
  }
  return index;
}

constexpr OperatorIndex OPERATOR_INDEX = make_operator_index();

// The operator that `token` names; priority 0 for any other token.
BinaryOperator find_operator() {
  const Token& token = current_token();
  auto first = static_cast<unsigned char>(token.text[0]);
  if (token.text[1] == '\0') return OPERATOR_INDEX.single[first];
  if (token.text[1] == '=' && token.text[2] == '\0') return OPERATOR_INDEX.with_equals[first];
  return BinaryOperator{};
}

// After: op describes a value of `type` held in AL, AX (or DX:AX).
void hold_in_registers(Operand& op, uint16_t type) {
  op.type = type;
  op.kind = OperandKind::REG;
  op.offset = 0;
  op.held_size = static_cast<int16_t>(tables().types[type].size);
}

// primary -> "(" expression ")"
void compile_parenthesised(ExpressionContext context, Operand& op, OperandFacts* facts) {
  Token& token = current_token();
  if (context != ExpressionContext::VALUE) fatal_error(Msg::PAREN_NOT_ALLOWED);
  OperandFacts inner;
  next_token();
  compile_operand(ExpressionContext::VALUE, 0, op, facts ? &inner : nullptr);
  if (facts) {
    facts->constant = inner.constant;
    facts->exact = inner.exact;
    facts->computed = inner.computed;
  }
  if (!token.is(")")) fatal_error(Msg::NO_BRACKET);
  next_token();
}

// primary -> "!" operand   (boolean: xor 1; byte and word: bitwise not)
// "!" stands only where every operator may follow: not as the operand of a
// binary operator, nor as a target.
void compile_not(ExpressionContext context, uint16_t above, Operand& op) {
  if (context != ExpressionContext::VALUE || above != 0) fatal_error(Msg::TWO_OPERATORS);
  next_token();
  compile_operand(ExpressionContext::VALUE, TIGHTEST_PRIORITY, op, nullptr);
  if (op.ref_level != 0) fatal_error(Msg::REFERENCE_NOT_ALLOWED);
  emit_not(op);
  hold_in_registers(op, op.type);
}

// Gives true when the primary was a whole call statement.
bool compile_primary(ExpressionContext context, uint16_t above, Operand& op, OperandFacts* facts) {
  // "(" is a token of its own; "!" may begin "!=".
  const Token& token = current_token();
  if (token.first() == '(') {
    compile_parenthesised(context, op, facts);
  } else if (token.first() == '!' && token.text[1] == '\0') {
    compile_not(context, above, op);
  } else if (compile_literal(op) || !compile_designator(context, op)) {
    // A number, or a name defined as one, is known.
    if (facts) note_primary(op, *facts);
  } else {
    return true;
  }
  return false;
}

// reference ("=" | "!=") NULL: AL becomes 1 when the comparison holds, by
// testing both words of the reference in DX:AX for zero.
void compile_null_comparison(Operand& op, const Operand& right, uint16_t code) {
  if (op.ref_level == 0) fatal_error(Msg::REFERENCE_REQUIRED);
  if (right.ref_level != 1 || right.type != VOID_TYPE || right.is_value) fatal_error(Msg::NO_NULL);
  load_accumulator(op);
  emit_null_comparison(code);
  hold_in_registers(op, BOOLEAN_TYPE);
  op.ref_level = 0;
  // The result is a boolean value, whatever the reference was (an address
  // such as @x included).
  op.is_value = true;
}

// Right operand into BL/BX, left operand into AL/AX; a byte meeting a word
// is widened with a zero high byte.
void load_operand_pair(Operand& op, const Operand& right) {
  if (op.type == BYTE_TYPE && right.type == WORD_TYPE) {
    load_secondary(right);
    load_widened(op);
    op.type = WORD_TYPE;
  } else if (op.type == WORD_TYPE && right.type == BYTE_TYPE) {
    load_secondary(right);
    widen_secondary();
    load_accumulator(op);
  } else {
    if (op.type != right.type) fatal_error(Msg::TYPE_MISMATCH);
    load_secondary(right);
    load_accumulator(op);
  }
}

// operators -> { OPERATOR operand }   (left-associative; stops at an
// operator whose priority is not above `above`). `binary` is the operator
// in hand, of a priority above `above`.
void compile_binary_operators(uint16_t above, BinaryOperator binary, Operand& op, OperandFacts* facts) {
  for (;; binary = find_operator()) {
    if (above >= binary.priority) return;
    Operand right;
    OperandFacts right_facts;
    next_token();
    compile_operand(ExpressionContext::VALUE, binary.priority, right,
                    facts ? &right_facts : nullptr);
    if (op.ref_level != 0 || right.ref_level != 0) {
      compile_null_comparison(op, right, binary.code);
      if (facts) facts->constant = false;
      continue;
    }
    if (facts) check_comparison(binary.code, op, right, *facts, right_facts);
    load_operand_pair(op, right);
    hold_in_registers(op, emit_binary_op(op.type, binary.code));
    if (facts) note_operator(binary.code, op.type, *facts, right_facts);
  }
}

// expression -> primary operators
// The operand of a binary operator of priority `above` (1 | ^ &, 2 the
// comparisons, 3 + -, 4 * / %) takes only the operators that bind tighter;
// with `above` 0 it takes every operator. Outside VALUE it takes none.
void compile_operand(ExpressionContext context, uint16_t above, Operand& op, OperandFacts* facts) {
  NestingGuard nesting(statement_state().expression_depth, Msg::EXPRESSION_TOO_DEEP);
  if (facts) *facts = facts_at_token();
  if (compile_primary(context, above, op, facts)) return;
  if (context != ExpressionContext::VALUE) return;
  // Most operands are followed by no operator that they take.
  if (BinaryOperator binary = find_operator(); above < binary.priority) compile_binary_operators(above, binary, op, facts);
}

}  // namespace

void compile_expression(Operand& op) {
  if (observer() == nullptr) return compile_operand(ExpressionContext::VALUE, 0, op, nullptr);
  OperandFacts facts;
  compile_operand(ExpressionContext::VALUE, 0, op, &facts);
  note_expression(facts);
}

void compile_expression_in(ExpressionContext context, Operand& op) {
  compile_operand(context, 0, op, nullptr);
}
