// load_accumulator: an operand's value into AL, AX or DX:AX, or its far
// address into DX:AX (offset in AX, segment in DX).
#include "codegen/loads.h"

#include "codegen/held_value.h"
#include "codegen/instruction_text.h"
#include "codegen/registers.h"
#include "front/diagnostics.h"

namespace {

// The lines that form an operand's far address; '#' stands for its offset.
struct AddressTemplate {
  int16_t kind;
  bool variant;  // indexed for a variable, displacement not 0 for a pointed-to object
  const char* lines[5];
};

constexpr AddressTemplate ADDRESS_TEMPLATES[] = {
    {KIND_CONST, false, {"xor     DX,DX", "xor     AX,AX"}},
    {KIND_REG, false, {}},
    {KIND_POOL, false, {"mov     AX,offset @65535 + #", "mov     DX,CS"}},
    {KIND_GLOBAL, true, {"mov     AX,#", "add     AX,DI", "mov     DX,DS"}},
    {KIND_GLOBAL, false, {"mov     AX,#", "mov     DX,DS"}},
    {KIND_PARAM, true, {"mov     AX,#", "add     AX,BP", "add     AX,DI", "mov     DX,SS"}},
    {KIND_PARAM, false, {"mov     AX,#", "add     AX,BP", "mov     DX,SS"}},
    {KIND_LOCAL, true, {"mov     DX,#", "mov     AX,BP", "add     AX,DI", "sub     AX,DX", "mov     DX,SS"}},
    {KIND_LOCAL, false, {"mov     DX,#", "mov     AX,BP", "sub     AX,DX", "mov     DX,SS"}},
    {KIND_POINTED, true, {"mov     AX,#", "add     AX,DI", "mov     DX,ES"}},
    {KIND_POINTED, false, {"mov     AX,DI", "mov     DX,ES"}},
};

bool template_variant(const Operand& op) {
  if (op.kind == KIND_POINTED) return op.offset != 0;
  return is_memory_kind(op.kind) && op.indexed;
}

const AddressTemplate& address_template(const Operand& op) {
  for (const AddressTemplate& entry : ADDRESS_TEMPLATES) {
    if (entry.kind == op.kind && entry.variant == template_variant(op)) return entry;
  }
  fatal_error(Msg::INTERNAL_ERROR);
}

void load_address(const Operand& op) {
  const AddressTemplate& lines = address_template(op);
  if (op.kind == KIND_REG) {
    restore_register(REG_DX);
    restore_register(REG_AX);
  } else {
    if (is_memory_kind(op.kind)) restore_address_registers(op);
    save_register(REG_DX);
    save_register(REG_AX);
  }
  for (const char* line : lines.lines) {
    if (line) emit_pattern(line, op.offset);
  }
  if (is_memory_kind(op.kind)) clear_address_registers(op);
  set_live(REG_DX);
  set_live(REG_AX);
}

// A value held in registers, or a field of it, at width 1 or 2.
void load_held_value(const Operand& op, uint16_t width) {
  bool in_ax = width == 1 ? op.held_size == 1 || op.held_size == 2 : op.held_size == 2;
  if (in_ax) {
    restore_register(REG_AX);
  } else if (op.held_size == 4) {
    // A field of a value returned in DX:AX: once the field is in AL/AX the
    // rest of the value is not needed, so DX no longer counts as live.
    restore_register(REG_DX);
    restore_register(REG_AX);
    clear_live(REG_DX);
  } else {
    fatal_error(Msg::INTERNAL_ERROR);
  }
  move_held_bytes(op.offset, width, Receiver::ACCUMULATOR);
}

// Width 1 into AL, width 2 into AX.
void load_narrow_value(const Operand& op, uint16_t width) {
  if (op.kind == KIND_CONST) {
    save_register(REG_AX);
    if (width == 1) {
      emit_pattern("mov     AL,#", op.offset & 255);
    } else {
      emit_pattern("mov     AX,#", op.offset);
    }
  } else if (op.kind == KIND_REG) {
    load_held_value(op, width);
  } else if (is_memory_kind(op.kind)) {
    restore_address_registers(op);
    save_register(REG_AX);
    emit_memory_code(width == 1 ? "mov     AL," : "mov     AX,", op);
    clear_address_registers(op);
  } else {
    fatal_error(Msg::INTERNAL_ERROR);
  }
  set_live(REG_AX);
}

// Width 4 into DX:AX: the first word into AX, the one above it into DX.
void load_wide_value(const Operand& op) {
  if (op.kind == KIND_REG) {
    if (op.held_size != 4 || op.offset != 0) fatal_error(Msg::INTERNAL_ERROR);
    restore_register(REG_DX);
    restore_register(REG_AX);
  } else if (is_memory_kind(op.kind)) {
    restore_address_registers(op);
    save_register(REG_DX);
    save_register(REG_AX);
    emit_memory_code("mov     AX,", op);
    emit_memory_code("mov     DX,", op, {}, true);
    clear_address_registers(op);
  } else {
    fatal_error(Msg::INTERNAL_ERROR);
  }
  set_live(REG_DX);
  set_live(REG_AX);
}

}  // namespace

void load_accumulator(const Operand& op) {
  uint16_t width = operand_width(op);
  if (!op.is_value) {
    load_address(op);
  } else if (width == 1 || width == 2) {
    load_narrow_value(op, width);
  } else if (width == 4) {
    load_wide_value(op);
  } else {
    fatal_error(Msg::INTERNAL_ERROR);
  }
}
