// load_pointer: the far pointer an operand holds into ES:DI, for the
// object it points to.
#pragma once

#include "codegen/operand.h"

// After: the far pointer that op holds is in ES:DI (both live), and op
// describes the object it points to: OperandKind::POINTED, offset 0, indexed.
// A pointer held in DX:AX leaves both free; a live ES or DI that the pointer
// does not consume is pushed first.
void load_pointer(Operand& op);
