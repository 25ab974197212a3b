// The language's traps, told to the compile observer as warnings: code that
// compiles and does something other than it seems to.
//   - a constant expression computed in bytes whose value does not fit a
//     byte, given to a word ("word x = 200 + 100;" stores 44): literals up
//     to 255 are bytes, and a byte result is widened only after it wrapped;
//   - a comparison that the types decide ("w >= 0", "b <= 255"): values are
//     unsigned, a byte 0 to 255, a word 0 to 65535;
//   - a byte compared with a constant above 255 ("while i < 300"): a byte
//     counter wraps to 0 and never gets there.
// Each comes with the line and column where its expression (for a
// comparison, its left operand) starts. All of it runs only while an
// observer is given: without one the expression compiler passes no facts
// and none of these is called.
#pragma once

#include <cstdint>

#include "codegen/operand.h"
#include "parse/operand_facts.h"


// The facts of an operand that starts at the token in hand, none known yet.
OperandFacts facts_at_token();

// After a primary: a number is known.
void note_primary(const Operand& op, OperandFacts& facts);

// Before a binary operator's code is written: warns of a comparison that the
// operands' types decide.
void check_comparison(uint16_t code, const Operand& left, const Operand& right, const OperandFacts& left_facts,
                      const OperandFacts& right_facts);

// After a binary operator: `facts` (of its left operand) becomes the facts
// of its result, of `result_type`.
void note_operator(uint16_t code, uint16_t result_type, OperandFacts& facts, const OperandFacts& right);

// Keeps the facts of the expression compiled last, for the fit that follows.
void note_expression(const OperandFacts& facts);

// Before `value`, the expression compiled last, is fitted to a plain target
// of `target_type`: warns when a byte constant expression that wrapped is
// given to a word.
void check_fitted_value(uint16_t target_type, const Operand& value);
