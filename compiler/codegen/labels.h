// Labels, jumps and fixups: the code generator numbers its labels, writes
// the lines that carry them and the jumps to them, and writes the lines whose
// number is known only later with the placeholder 00000 (a Fixup: a forward
// jump, a call of a function whose body comes later, a frame's size), to be
// rewritten in place once it is known.
#pragma once

#include <cstdint>
#include <string_view>

#include "codegen/codegen_state.h"
#include "compilation.h"

// The next free label.
Label new_label();

// Writes the line that carries `label` ("nop" when it carries nothing
// else), once the jumps to it are resolved. A label must never be 65535, the
// label of the string constants, so placing label 65534 ends the compilation
// with "Слишком много меток" after its line; check_label_room is that test,
// for a body's entry, whose label counts as placed only after the line
// behind it.
void place_label(Label label, std::string_view text = "nop");
void check_label_room(Label placed);

// The line of `kind` with `number` in five digits, at the cursor: a jump
// or a call to a known label.
void emit_numbered_line(FixupKind kind, uint16_t number);
// "jmp     @" and the label in five digits.
void emit_jump(Label label);

// The line of `kind` with the number 00000, at the end of the output.
Fixup emit_fixup(FixupKind kind);
// Writes the fixup's line again with `number` in five digits, then returns
// to the end of the output.
void resolve_fixup(Fixup fixup, uint16_t number);
// The same without the return to the end, for several rewrites in a row;
// the caller returns with seek_output_end once they are done.
void rewrite_fixup(Fixup fixup, uint16_t number);
