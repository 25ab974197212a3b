#include "codegen/unary_ops.h"

#include "codegen/loads.h"
#include "codegen/registers.h"
#include "codegen/stores.h"
#include "decl/tables.h"
#include "front/diagnostics.h"
#include "front/writer.h"

void widen_accumulator() { emit_fixed_line<"xor     AH,AH">(); }

void widen_secondary() { emit_fixed_line<"xor     BH,BH">(); }

void load_widened(const Operand& op) {
  load_accumulator(op);
  widen_accumulator();
}

void emit_not(const Operand& op) {
  const char* line = nullptr;
  if (op.type == BOOLEAN_TYPE) {
    line = "xor     AL,1";
  } else if (op.type == BYTE_TYPE) {
    line = "not     AL";
  } else if (op.type == WORD_TYPE) {
    line = "not     AX";
  } else {
    fatal_error(Msg::TYPE_MISMATCH);
  }
  load_accumulator(op);
  emit_line(0, line);
}

void emit_step(const Operand& target, bool up) {
  load_accumulator(target);
  if (target.type == BYTE_TYPE) {
    // A byte of 255 steps up to 0; nothing carries into AH.
    emit_line(0, up ? "inc     AL" : "dec     AL");
  } else if (target.type == WORD_TYPE) {
    emit_line(0, up ? "inc     AX" : "dec     AX");
  } else {
    fatal_error(Msg::TYPE_MISMATCH);
  }
  // The load left the target's address in DI (and ES) untouched.
  set_live(REG_DI);
  set_live(REG_ES);
  // The store restores its address registers first, and restore_register would pop the save stack
  // for any whose live flag is clear.
  store_operand(target);
}
