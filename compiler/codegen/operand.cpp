// The width rule for operands.
#include "codegen/operand.h"

#include "decl/sizes.h"
#include "decl/tables.h"
#include "front/diagnostics.h"

uint16_t operand_width(const Operand& op) {
  if (op.ref_level == 0 && op.type == VOID_TYPE) fatal_error(Msg::VOID_NOT_ALLOWED);
  return complete_object_size(op.type, op.ref_level);
}
