// The code around the statements: the program's head and tail, the entry
// and exit of each body's frame, the return from a function and the end of
// the program.
#pragma once

#include <cstdint>

#include "codegen/labels.h"

// The segment directives, the segment registers from CS, and under label 1
// the first instruction; then the placeholder jump to the main program,
// which the caller resolves once its label is known.
Fixup emit_program_head();

// The placeholder calls rewritten, one "db" line per string of the pool
// (label 65535 on the first), and the end of the segment.
void emit_program_tail();

// A body's entry under `label`: a blank line, "push    BP", "mov     BP,SP"
// and "sub     SP,00000", the fixup that gives the frame its size once the
// body's frame size is known (resolve_fixup).
Fixup emit_frame_entry(Label label);

// "mov     SP,BP", "pop     BP".
void emit_frame_exit();
// "retn    " and the bytes of arguments the function removes.
void emit_function_return(uint16_t params_size);
// The return to DOS with status 0.
void emit_program_exit();
