// load_accumulator: an operand's value into AL, AX or DX:AX, or its far
// address into DX:AX (offset in AX, segment in DX). load_secondary: a value
// into BL, BX or BX:CX (low word in BX), for the right operand of an
// operator or an index. Both go through the same steps, each receiver with
// its own registers.
#include "codegen/loads.h"

#include <string_view>

#include "codegen/held_value.h"
#include "codegen/instruction_text.h"
#include "codegen/registers.h"
#include "compilation.h"
#include "front/diagnostics.h"
#include "front/writer.h"

// Each form of a load is a function of its own, the larger ones kept out of
// line ([[gnu::noinline]]), so that the functions that choose among them
// (load_accumulator, load_secondary, load_narrow_value) save no registers
// and mostly hand over by a jump.
namespace {

// The lines that form an operand's far address; '#' stands for its offset.
struct AddressTemplate {
  OperandKind kind;
  bool variant;  // indexed for a variable, displacement not 0 for a pointed-to object
  const char* lines[5];
};

constexpr AddressTemplate ADDRESS_TEMPLATES[] = {
    {OperandKind::CONST, false, {"xor     DX,DX", "xor     AX,AX"}},
    {OperandKind::REG, false, {}},
    {OperandKind::POOL, false, {"mov     AX,offset @65535 + #", "mov     DX,CS"}},
    {OperandKind::GLOBAL, true, {"mov     AX,#", "add     AX,DI", "mov     DX,DS"}},
    {OperandKind::GLOBAL, false, {"mov     AX,#", "mov     DX,DS"}},
    {OperandKind::PARAM, true, {"mov     AX,#", "add     AX,BP", "add     AX,DI", "mov     DX,SS"}},
    {OperandKind::PARAM, false, {"mov     AX,#", "add     AX,BP", "mov     DX,SS"}},
    {OperandKind::LOCAL, true, {"mov     DX,#", "mov     AX,BP", "add     AX,DI", "sub     AX,DX", "mov     DX,SS"}},
    {OperandKind::LOCAL, false, {"mov     DX,#", "mov     AX,BP", "sub     AX,DX", "mov     DX,SS"}},
    {OperandKind::POINTED, true, {"mov     AX,#", "add     AX,DI", "mov     DX,ES"}},
    {OperandKind::POINTED, false, {"mov     AX,DI", "mov     DX,ES"}},
};

bool template_variant(const Operand& op) {
  if (op.kind == OperandKind::POINTED) return op.offset != 0;
  return is_memory_kind(op.kind) && op.indexed;
}

const AddressTemplate& address_template(const Operand& op) {
  for (const AddressTemplate& entry : ADDRESS_TEMPLATES) {
    if (entry.kind == op.kind && entry.variant == template_variant(op)) return entry;
  }
  internal_error();
}

[[gnu::noinline]] void load_address(const Operand& op) {
  const AddressTemplate& lines = address_template(op);
  if (op.kind == OperandKind::REG) {
    restore_register(REG_DX);
    restore_register(REG_AX);
  } else {
    if (is_memory_kind(op.kind)) restore_address_registers(op);
    save_register(REG_DX);
    save_register(REG_AX);
  }
  for (const char* line : lines.lines) {
    if (line) emit_pattern(line, location_number(op));
  }
  if (is_memory_kind(op.kind)) clear_address_registers(op);
  set_live(REG_DX);
  set_live(REG_AX);
}

// The moves of one receiver: AL/AX/DX for the accumulator, BL/BX/CX for
// the second operand (which the register tracking does not follow).
struct ReceiverForm {
  Receiver receiver;
  ShortText byte_move;  // also the head of a constant's move
  ShortText word_move;
  ShortText high_word_move;
};

constexpr ReceiverForm ACCUMULATOR_FORM{Receiver::ACCUMULATOR, "mov     AL,", "mov     AX,", "mov     DX,"};
constexpr ReceiverForm SECONDARY_FORM{Receiver::SECONDARY, "mov     BL,", "mov     BX,", "mov     CX,"};

bool into_accumulator(const ReceiverForm& to) { return to.receiver == Receiver::ACCUMULATOR; }

// A constant at width 1 or 2. AX is saved first for either receiver, though
// a move into BL or BX leaves it alone: that push is part of the code this
// compiler writes, and stays.
[[gnu::noinline]] void load_constant(const Operand& op, uint16_t width, const ReceiverForm& to) {
  save_register(REG_AX);
  if (width == 1) {
    emit_number_code(to.byte_move, op.offset & 255);
  } else {
    emit_number_code(to.word_move, op.offset);
  }
}

// A location in memory at width 1 or 2, or at width 4 into two words.
void load_from_memory(const Operand& op, uint16_t width, const ReceiverForm& to) {
  restore_address_registers(op);
  if (into_accumulator(to)) {
    if (width == 4) save_register(REG_DX);
    save_register(REG_AX);
  }
  if (width == 1) {
    emit_memory_code(to.byte_move, op);
  } else {
    emit_memory_code(to.word_move, op);
    if (width == 4) emit_memory_code(to.high_word_move, op, {}, true);
  }
  clear_address_registers(op);
}

// A value held in registers, or a field of it, at width 1 or 2, into AL/AX.
[[gnu::noinline]] void load_held_into_accumulator(const Operand& op, uint16_t width) {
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
    refuse_without_code();
  }
  move_held_bytes(op.offset, width, Receiver::ACCUMULATOR);
}

// The same into BL/BX. The whole value is brought back (its pushes must not
// stay on the stack), the field is taken from the bytes its offset names,
// and neither AX nor DX is live afterwards.
[[gnu::noinline]] void load_held_into_secondary(const Operand& op, uint16_t width) {
  bool wide = op.held_size == 4;
  if (wide) restore_register(REG_DX);
  restore_register(REG_AX);
  move_held_bytes(op.offset, width, Receiver::SECONDARY);
  clear_live(REG_AX);
  if (wide) clear_live(REG_DX);
}

// Width 1 or 2 into either receiver.
void load_narrow_value(const Operand& op, uint16_t width, const ReceiverForm& to) {
  if (op.kind == OperandKind::CONST) {
    load_constant(op, width, to);
  } else if (op.kind == OperandKind::REG) {
    if (into_accumulator(to)) {
      load_held_into_accumulator(op, width);
    } else {
      load_held_into_secondary(op, width);
    }
  } else if (is_memory_kind(op.kind)) {
    load_from_memory(op, width, to);
  } else {
    refuse_without_code();
  }
}

// Width 4 into DX:AX: the first word into AX, the one above it into DX.
[[gnu::noinline]] void load_wide_into_accumulator(const Operand& op) {
  if (op.kind == OperandKind::REG) {
    if (op.held_size != 4 || op.offset != 0) refuse_without_code();
    restore_register(REG_DX);
    restore_register(REG_AX);
  } else if (is_memory_kind(op.kind)) {
    load_from_memory(op, 4, ACCUMULATOR_FORM);
  } else {
    refuse_without_code();
  }
  set_live(REG_DX);
  set_live(REG_AX);
}

// Width 4 into BX (first word) and CX (the word above it); a 4-byte
// parameter, local or constant is not loaded here.
[[gnu::noinline]] void load_wide_into_secondary(const Operand& op) {
  if (op.kind == OperandKind::REG) {
    if (op.offset != 0) refuse_without_code();
    restore_register(REG_DX);
    restore_register(REG_AX);
    emit_fixed_line<"mov     BX,AX">();
    emit_fixed_line<"mov     CX,DX">();
    clear_live(REG_AX);
    clear_live(REG_DX);
  } else if (op.kind == OperandKind::GLOBAL || op.kind == OperandKind::POINTED) {
    load_from_memory(op, 4, SECONDARY_FORM);
  } else {
    refuse_without_code();
  }
}

}  // namespace

void load_accumulator(const Operand& op) {
  uint16_t width = operand_width(op);
  if (!op.is_value) {
    load_address(op);
  } else if (width == 1 || width == 2) {
    load_narrow_value(op, width, ACCUMULATOR_FORM);
    set_live(REG_AX);
  } else if (width == 4) {
    load_wide_into_accumulator(op);
  } else {
    refuse_without_code();
  }
}

void load_secondary(const Operand& op) {
  uint16_t width = operand_width(op);
  if (width == 1 || width == 2) {
    load_narrow_value(op, width, SECONDARY_FORM);
  } else if (width == 4) {
    load_wide_into_secondary(op);
  } else {
    refuse_without_code();
  }
}
