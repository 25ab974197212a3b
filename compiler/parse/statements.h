// The statement compiler: one statement of a body, written at once, with
// forward jumps as placeholders patched in place.
#pragma once

#include <cstdint>

#include "front/reader.h"

// State of the statement and expression compilers, set at every start.
struct StatementState {
  uint16_t loop_label = 0;        // head of the innermost loop; 0 outside every loop
  uint16_t depth = 0;             // statements being compiled, the innermost included
  uint16_t expression_depth = 0;  // expressions being compiled, likewise
};
extern StatementState statement_state;

void reset_statement_state();

// `token` holds the statement's first token; on return the statement has
// been consumed up to its last token.
void compile_statement(Token& token);
