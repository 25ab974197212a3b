// Function calls inside designators. Used by the designator compiler only.
#pragma once

#include <cstdint>

#include "codegen/operand.h"
#include "front/reader.h"

// `token` holds the function's name. Saves every live register, pushes the
// arguments from left to right in 2- or 4-byte slots and writes the call
// (a placeholder recorded among the call patches while the body is still to
// come). After: op is the result held in AL, AX or DX:AX with reference
// level `prefixes`, and `token` holds the first token after the ")".
void compile_call(uint16_t function, uint16_t prefixes, Operand& op);
