// coerce_operand: fits a value to a declared type and reference level (an
// argument, the right-hand side of an assignment, an initialiser). Plain
// values mix only byte with word: a word given for a byte keeps its low
// byte, a byte given for a word is widened. References must agree in type
// and level, except that a "void" reference on either side fits one of any
// type: at level 1 (NULL included) one of any level, else one of its own
// level.
#pragma once

#include <cstdint>

#include "codegen/operand.h"

// Fits op to a target of type `type` and reference level `ref_level`. Gives
// true when it has loaded op into the accumulator itself, false when the
// caller still has to call load_accumulator(op).
bool coerce_operand(uint16_t type, uint16_t ref_level, Operand& op);
