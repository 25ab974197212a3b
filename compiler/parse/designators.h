// Designators: names with their "@" prefixes, array and pointer indices,
// structure fields, and function calls.
#pragma once

#include <cstdint>

#include "codegen/operand.h"
#include "front/reader.h"
#include "parse/expressions.h"

// Compiles the designator that begins with `token` into op. Gives true only
// at the start of a statement for a bare call followed by ";" (the statement is
// complete, token holds the ";"); otherwise false, with the reference rule
// applied and `token` holding the first token after the designator.
bool compile_designator(ExpressionContext context, Operand& op);
