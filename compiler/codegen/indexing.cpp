#include "codegen/indexing.h"

#include "codegen/instruction_text.h"
#include "codegen/loads.h"
#include "codegen/pointer_load.h"
#include "codegen/registers.h"
#include "codegen/unary_ops.h"
#include "decl/tables.h"
#include "front/writer.h"

namespace {

// `reg` (SI or BX) times `size`, by shifts where the size allows.
void scale_register(const char* reg, uint16_t size) {
  if (size == 1) return;
  if (size == 2 || size == 4) {
    emit_code({"shl     ", reg, ",1"});
    if (size == 4) emit_code({"shl     ", reg, ",1"});
    return;
  }
  save_register(REG_DX);
  save_register(REG_AX);
  emit_number_code("mov     AX,", size);
  emit_code({"mul     ", reg});
  emit_code({"mov     ", reg, ",AX"});
}

}  // namespace

void load_index(const Operand& index) {
  load_secondary(index);
  if (index.type == BYTE_TYPE) widen_secondary();
}

void start_element_number() {
  save_register(REG_SI);
  emit_fixed_line<"mov     SI,BX">();
  set_live(REG_SI);
}

void add_dimension(uint16_t count) {
  restore_register(REG_SI);
  save_register(REG_DX);
  save_register(REG_AX);
  emit_number_code("mov     AX,", count);
  emit_fixed_line<"mul     SI">();
  emit_fixed_line<"add     AX,BX">();
  emit_fixed_line<"mov     SI,AX">();
}

void index_by_element_number(Operand& op, uint16_t element_size) {
  scale_register("SI", element_size);
  if (op.indexed) {
    restore_register(REG_DI);
    emit_fixed_line<"add     DI,SI">();
  } else {
    save_register(REG_DI);
    emit_fixed_line<"mov     DI,SI">();
    op.indexed = true;
  }
  clear_live(REG_SI);
  set_live(REG_DI);
}

void index_pointer(Operand& op, uint16_t element_size) {
  scale_register("BX", element_size);
  load_pointer(op);
  emit_fixed_line<"add     DI,BX">();
}
