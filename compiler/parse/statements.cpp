// Placeholder until the statement compiler lands: every statement is refused.
#include "parse/statements.h"

#include "front/diagnostics.h"

StatementState statement_state;

void reset_statement_state() { statement_state = StatementState{}; }

void compile_statement(Token&) { fatal_error(Msg::NOT_IMPLEMENTED); }
