// Calls: the pushes of arguments and the call line. A callee whose body has
// not begun yet has no label; its call is written as "call    near ptr
// @00000", recorded in the compilation's call patches, and rewritten by
// resolve_placeholder_calls at the end of the compilation.
#pragma once

#include <cstdint>

#include "codegen/labels.h"
#include "compilation.h"

// An argument in AL/AX (slot 2) or DX:AX (slot 4) pushed; the registers are
// then free. Any other slot ends with "Не pеализовано".
void emit_push_argument(uint16_t slot);

// The call of `function`; a full table of call patches ends with "Недостаточно памяти".
void emit_call(uint16_t function);

// Rewrites every placeholder call, the most recently recorded first; a
// callee still without a body ends with its name and ": функция не опpеделена".
void resolve_placeholder_calls();
