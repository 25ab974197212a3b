/*
 * Turns a boolean in AL into a jump: OR-ing AL with itself sets the zero flag and keeps its value.
 */
#include "codegen/branches.h"

#include "codegen/instruction_text.h"
#include "front/writer.h"

void emit_jump_if_true(Label label) {
  emit_fixed_line<"or      AL,AL">();
  emit_label_code("jnz     @", label);
}
