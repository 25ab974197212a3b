#include "codegen/branches.h"

#include <string>

void place_label(Label label) { emit_line(label, "nop"); }

void emit_jump_if_true(Label label) {
  emit_line(0, "or      AL,AL");
  emit_line(0, std::string("jnz     @") + decimal_text(label, 5));
}
