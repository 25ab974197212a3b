// The width rule and the locations of operands.
#include "codegen/operand.h"

#include "decl/sizes.h"
#include "decl/tables.h"
#include "front/diagnostics.h"

bool is_memory_kind(OperandKind kind) {
  return kind == OperandKind::GLOBAL || is_frame_kind(kind) || kind == OperandKind::POINTED;
}

bool is_frame_kind(OperandKind kind) { return kind == OperandKind::PARAM || kind == OperandKind::LOCAL; }

// A local at displacement -6 advanced by 2 bytes moves to -4, towards BP.
void advance_operand(Operand& op, uint16_t bytes) {
  if (is_frame_kind(op.kind)) {
    op.displacement += bytes;
  } else {
    op.offset = static_cast<uint16_t>(op.offset + bytes);
  }
}

uint16_t location_number(const Operand& op, bool upper_word) {
  int32_t step = upper_word ? 2 : 0;
  // The sign is dropped because the text shows a distance below BP: a local at -6 gives 6, and its
  // upper word gives -(-6 + 2) = 4.
  if (op.kind == OperandKind::LOCAL) return static_cast<uint16_t>(-(op.displacement + step));
  if (op.kind == OperandKind::PARAM) return static_cast<uint16_t>(op.displacement + step);
  return static_cast<uint16_t>(op.offset + step);
}

uint16_t operand_width(const Operand& op) {
  // A plain void has width 0 and would pass the size rule below; a reference to void is let
  // through, with width 4.
  if (op.ref_level == 0 && op.type == VOID_TYPE) fatal_error(Msg::VOID_NOT_ALLOWED);
  return complete_object_size(op.type, op.ref_level);
}
