// Loads of operands into registers. The DI and ES that take part in an
// indexed or pointed-to operand's address are brought back from the save
// stack first and are no longer live once the load has used them; a pointer
// is loaded into ES:DI by codegen/pointer_load.h.
#pragma once

#include "codegen/operand.h"

// After: the operand's value is in AL (width 1), AX (width 2) or DX:AX
// (width 4), or its far address in DX:AX when is_value is clear; those
// registers are marked live. An OperandKind::REG operand of width 1 or 2 is taken
// from the bytes of DX:AX its offset names (a field of a value returned in
// DX:AX), and DX is then no longer live. The Operand itself is not changed.
void load_accumulator(const Operand& op);

// After: the operand's value is in BL, BX or BX:CX (low word in BX); BX and
// CX are not tracked, so the caller uses them at once. A constant pushes a
// live AX first (AX is then not live); a location in memory leaves AX and DX
// as they were. An OperandKind::REG operand is taken from the bytes of AX or
// DX:AX its offset names, as load_accumulator takes it; afterwards AX is not
// live, nor DX when the value was held in DX:AX, while a DX that was live
// beside a value held in AX alone stays live. The Operand is not changed.
void load_secondary(const Operand& op);
