// The literal primaries of an expression: FALSE, TRUE, NULL, character
// literals ('c' and "#" followed by a code), strings and decimal numbers.
// Each is described by a constant or string-pool Operand; nothing is written
// to the output. Used by the expression compiler only.
#pragma once

#include "codegen/operand.h"
#include "front/reader.h"

// Gives false, reading nothing, when `token` begins no literal. Otherwise
// fills op, and `token` holds the first token after the literal.
bool compile_literal(Operand& op);
