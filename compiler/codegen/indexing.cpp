#include "codegen/indexing.h"

#include "codegen/instruction_text.h"
#include "codegen/loads.h"
#include "codegen/pointer_load.h"
#include "codegen/registers.h"
#include "codegen/unary_ops.h"
#include "decl/tables.h"
#include "front/writer.h"

namespace {

// The lines that multiply one register by an element size, as stored.
struct ScaleLines {
  StoredLine shift;     // by 2, once for a size of 2 and twice for 4
  StoredLine multiply;  // by AX, which holds the size
  StoredLine take;      // the product back from AX
};

constexpr ScaleLines SCALE_SI{"shl     SI,1", "mul     SI", "mov     SI,AX"};
constexpr ScaleLines SCALE_BX{"shl     BX,1", "mul     BX", "mov     BX,AX"};

constexpr ShortText MOVE_INTO_AX{"mov     AX,"};

// The register of `lines` (SI or BX) times `size`, by shifts where the size
// allows.
void scale_register(const ScaleLines& lines, uint16_t size) {
  if (size == 1) return;
  if (size == 2 || size == 4) {
    emit_stored_line(lines.shift);
    if (size == 4) emit_stored_line(lines.shift);
    return;
  }
  save_register(REG_DX);
  save_register(REG_AX);
  emit_number_code(MOVE_INTO_AX, size);
  emit_stored_line(lines.multiply);
  emit_stored_line(lines.take);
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
  emit_number_code(MOVE_INTO_AX, count);
  emit_fixed_line<"mul     SI">();
  emit_fixed_line<"add     AX,BX">();
  emit_fixed_line<"mov     SI,AX">();
}

void index_by_element_number(Operand& op, uint16_t element_size) {
  scale_register(SCALE_SI, element_size);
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
  scale_register(SCALE_BX, element_size);
  load_pointer(op);
  emit_fixed_line<"add     DI,BX">();
}
