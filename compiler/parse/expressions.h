// The expression compiler: recursive descent with precedence levels and no
// tree. Primaries are described by an Operand; code is written when an
// operator, index, call, dereference or conversion needs a value.
#pragma once

#include <cstdint>

#include "codegen/operand.h"
#include "front/reader.h"

// Levels: 0 takes every binary operator; 1 to 4 stop at operators of that
// priority or lower (4 is also the operand of "!"); LEVEL_TARGET is a
// designator only (inc/dec targets); LEVEL_STATEMENT as LEVEL_TARGET, and a
// designator followed by ";" must be a call.
constexpr uint16_t LEVEL_TARGET = 5;
constexpr uint16_t LEVEL_STATEMENT = 6;

// On entry `token` holds the first token of the expression; on return `op`
// describes the value and `token` holds the first token after it.
void compile_expression(uint16_t level, Token& token, Operand& op);

// Fits op to a target of type `type` and reference level `ref_level`. Gives
// true when it has loaded op into the accumulator itself, false when the
// caller still has to call load_accumulator(op).
bool coerce_operand(uint16_t type, uint16_t ref_level, Operand& op);
