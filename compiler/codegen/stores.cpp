// store_operand: AL, AX or DX:AX into the location an operand names.
#include "codegen/stores.h"

#include "codegen/instruction_text.h"
#include "codegen/registers.h"
#include "decl/sizes.h"
#include "front/diagnostics.h"

namespace {

// The width of a target; a "void" target is not refused here but has
// width 0, which no store covers.
uint16_t target_width(const Operand& target) { return complete_object_size(target.type, target.ref_level); }

// The pieces of the store lines.
constexpr ShortText MOVE{"mov     "};
constexpr ShortText FROM_AL{",AL"};
constexpr ShortText FROM_AX{",AX"};
constexpr ShortText FROM_AX_AT_POINTER{",  AX"};  // this one line has two blanks after its comma
constexpr ShortText FROM_DX{",DX"};

}  // namespace

void store_operand(const Operand& target) {
  if (!target.is_value || target.kind == OperandKind::CONST) fatal_error(Msg::ASSIGNMENT_NOT_ALLOWED);
  uint16_t width = target_width(target);
  if (!is_memory_kind(target.kind) || (width != 1 && width != 2 && width != 4)) {
    fatal_error(Msg::NOT_IMPLEMENTED);
  }
  restore_address_registers(target);
  if (width == 1) {
    emit_memory_code(MOVE, target, FROM_AL);
  } else if (width == 2) {
    emit_memory_code(MOVE, target, FROM_AX);
  } else {
    bool at_pointer = target.kind == OperandKind::POINTED && target.offset == 0;
    emit_memory_code(MOVE, target, at_pointer ? FROM_AX_AT_POINTER : FROM_AX);
    emit_memory_code(MOVE, target, FROM_DX, true);
  }
}
