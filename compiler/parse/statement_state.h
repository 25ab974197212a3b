// The state of the statement and expression compilers (parse/statements.h):
// the open loops, the jumps waiting for a label, the nesting depths, and
// what the warnings know of the expression compiled last. One lives in each
// Compilation.
#pragma once

#include <cstdint>

#include "parse/operand_facts.h"

struct LoopState;

// In its initial state in a new Compilation; nothing resets it by hand.
struct StatementState {
  LoopState* loop = nullptr;      // the innermost open loop; none outside every loop
  uint16_t waiting_jumps = 0;     // see count_waiting_jumps
  uint16_t depth = 0;             // statements being compiled, the innermost included
  uint16_t expression_depth = 0;  // expressions being compiled, likewise
  OperandFacts last_expression;   // of the expression compiled last, while an observer is given
};
