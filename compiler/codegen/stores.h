// Stores of the accumulator into a location.
#pragma once

#include "codegen/operand.h"

// Precondition: the value is in AL, AX or DX:AX, matching the target's
// width. Writes the store into the location `target` describes. An indexed
// or pointed-to target's DI (and ES) are brought back from the save stack
// first: every register pushed after them is popped on the way, and all of
// them are live afterwards, as restore_register leaves them; the store
// clears no flag.
void store_operand(const Operand& target);
