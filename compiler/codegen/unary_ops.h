// Operations on the value in the accumulator: byte to word widening, "!",
// and the steps of "inc" and "dec".
#pragma once

#include "codegen/operand.h"

// A byte in AL (or BL) becomes a word in AX (BX) with a zero high byte.
void widen_accumulator();
void widen_secondary();
// load_accumulator(op) for a byte operand, then widened to a word in AX.
void load_widened(const Operand& op);

// "!" on op: a boolean flips (xor 1), a byte or word is inverted bitwise;
// any other type ends with "Несоответствие типов" before anything is
// loaded. After: the result is in AL or AX.
void emit_not(const Operand& op);

// "inc" (up) or "dec" on the byte or word `target`: loaded, stepped and
// stored back through the address it was loaded from. Any other type ends
// with "Несоответствие типов" once it is loaded.
void emit_step(const Operand& target, bool up);
