#include "codegen/branches.h"

#include <string>

void emit_label(Label label) { place_label(label, "nop"); }

void emit_jump_if_true(Label label) {
  emit_line(0, "or      AL,AL");
  emit_line(0, std::string("jnz     @") + decimal_text(label, 5));
}
