// Stores of the accumulator into a location.
#pragma once

#include "codegen/operand.h"

// Precondition: the value is in AL, AX or DX:AX, matching the target's
// width. Writes the store into the location `target` describes, restoring its
// DI (and ES) first; no reg_live flag changes.
void store_operand(const Operand& target);
