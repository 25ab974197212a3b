// The width rule for operands.
#include "codegen/operand.h"

#include "decl/tables.h"
#include "front/diagnostics.h"

uint16_t operand_width(const Operand& op) {
  if (op.ref_level != 0) return 4;
  const TypeEntry& type = TypeTable[op.type];
  if (op.type == VOID_TYPE) fatal_error(Msg::VOID_NOT_ALLOWED);
  if (!type.defined) fatal_error(Msg::NOT_DEFINED);
  return type.size;
}
