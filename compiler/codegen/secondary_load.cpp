// load_secondary: an operand's value into BL, BX or BX:CX (low word in BX),
// for the right operand of an operator or an array index. BX and CX are
// scratch registers: their users take the value at once.
#include "codegen/held_value.h"
#include "codegen/instruction_text.h"
#include "codegen/loads.h"
#include "codegen/registers.h"
#include "front/diagnostics.h"

namespace {

// A value held in registers, or a field of it, at width 1 or 2.
void load_held_value(const Operand& op, uint16_t width) {
  // A field of a value returned in DX:AX: the whole value is brought back
  // (its pushes must not stay on the stack), the field is taken from the
  // bytes its offset names, and neither AX nor DX is live afterwards.
  bool wide = op.held_size == 4;
  if (wide) restore_register(REG_DX);
  restore_register(REG_AX);
  move_held_bytes(op.offset, width, Receiver::SECONDARY);
  clear_live(REG_AX);
  if (wide) clear_live(REG_DX);
}

// Width 1 into BL, width 2 into BX.
void load_narrow_value(const Operand& op, uint16_t width) {
  if (op.kind == KIND_CONST) {
    save_register(REG_AX);
    if (width == 1) {
      emit_pattern("mov     BL,#", op.offset & 255);
    } else {
      emit_pattern("mov     BX,#", op.offset);
    }
  } else if (op.kind == KIND_REG) {
    load_held_value(op, width);
  } else if (is_memory_kind(op.kind)) {
    restore_address_registers(op);
    emit_memory_code(width == 1 ? "mov     BL," : "mov     BX,", op);
    clear_address_registers(op);
  } else {
    fatal_error(Msg::INTERNAL_ERROR);
  }
}

// Width 4 into BX (first word) and CX (the word above it); a 4-byte
// parameter, local or constant is not loaded here.
void load_wide_value(const Operand& op) {
  if (op.kind == KIND_REG) {
    if (op.offset != 0) fatal_error(Msg::INTERNAL_ERROR);
    restore_register(REG_DX);
    restore_register(REG_AX);
    emit_code({"mov     BX,AX"});
    emit_code({"mov     CX,DX"});
    clear_live(REG_AX);
    clear_live(REG_DX);
  } else if (op.kind == KIND_GLOBAL || op.kind == KIND_POINTED) {
    restore_address_registers(op);
    emit_memory_code("mov     BX,", op);
    emit_memory_code("mov     CX,", op, {}, true);
    clear_address_registers(op);
  } else {
    fatal_error(Msg::INTERNAL_ERROR);
  }
}

}  // namespace

void load_secondary(const Operand& op) {
  uint16_t width = operand_width(op);
  if (width == 1 || width == 2) {
    load_narrow_value(op, width);
  } else if (width == 4) {
    load_wide_value(op);
  } else {
    fatal_error(Msg::INTERNAL_ERROR);
  }
}
