#include "codegen/pointer_load.h"

#include "codegen/instruction_text.h"
#include "codegen/loads.h"
#include "codegen/registers.h"
#include "front/diagnostics.h"
#include "front/writer.h"

namespace {

void load_held_pointer() {
  restore_register(REG_AX);
  restore_register(REG_DX);
  save_register(REG_ES);
  save_register(REG_DI);
  emit_fixed_line<"mov     ES,DX">();
  emit_fixed_line<"mov     DI,AX">();
  clear_live(REG_AX);
  clear_live(REG_DX);
}

// The pointer is stored in memory. An indexed operand's DI and a pointed-to
// operand's ES:DI are consumed by the "les" that overwrites them, so they are
// restored, not saved.
void load_stored_pointer(const Operand& op) {
  if (op.kind == OperandKind::POINTED) {
    restore_register(REG_DI);
    restore_register(REG_ES);
  } else if (op.indexed) {
    restore_register(REG_DI);
    save_register(REG_ES);
  } else {
    save_register(REG_ES);
    save_register(REG_DI);
  }
  static constexpr ShortText LOAD_POINTER{"les     DI,"};
  emit_memory_code(LOAD_POINTER, op);
}

}  // namespace

void load_pointer(Operand& op) {
  if (op.kind == OperandKind::REG) {
    load_held_pointer();
  } else if (is_memory_kind(op.kind)) {
    load_stored_pointer(op);
  } else {
    refuse_without_code();
  }
  set_live(REG_DI);
  set_live(REG_ES);
  op.kind = OperandKind::POINTED;
  op.offset = 0;
  op.displacement = 0;
  op.indexed = true;
}
