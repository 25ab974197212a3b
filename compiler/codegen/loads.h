// Loads of operands into registers.
#pragma once

#include "codegen/operand.h"

// After: the operand's value is in AL (width 1), AX (width 2) or DX:AX
// (width 4), or its far address in DX:AX when is_value is clear; those
// registers are marked live. An OperandKind::REG operand of width 1 or 2 is taken
// from the bytes of DX:AX its offset names (a field of a value returned in
// DX:AX), and DX is then no longer live. The Operand itself is not changed.
void load_accumulator(const Operand& op);

// After: the operand's value is in BL, BX or BX:CX (low word in BX); BX and
// CX are not tracked, so the caller uses them at once. An OperandKind::REG operand
// is taken from the bytes of DX:AX its offset names, as load_accumulator
// takes it; afterwards neither AX nor DX is live. The Operand is not
// changed.
void load_secondary(const Operand& op);

// After: the far pointer that op holds is in ES:DI (both live), and op
// describes the object it points to: OperandKind::POINTED, offset 0, indexed.
void load_pointer(Operand& op);
