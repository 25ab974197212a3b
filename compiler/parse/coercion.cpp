/*
 * Splits on the target's reference level: references are only checked, while plain values are
 * accepted as they are, relabelled from word to byte, or loaded widened at once.
 */
#include "parse/coercion.h"

#include "codegen/unary_ops.h"
#include "compilation.h"
#include "decl/tables.h"
#include "front/diagnostics.h"
#include "parse/expressions.h"
#include "parse/warnings.h"

namespace {

bool coerce_to_value(uint16_t type, Operand& op) {
  if (op.ref_level != 0) fatal_error(Msg::REFERENCE_NOT_ALLOWED);
  if (type == BYTE_TYPE && op.type == WORD_TYPE) {
    op.type = BYTE_TYPE;
    return false;
  }
  if (type == WORD_TYPE && op.type == BYTE_TYPE) {
    // Returning true keeps compile_arguments from loading the operand a second time.
    load_widened(op);
    return true;
  }
  if (op.type != type) fatal_error(Msg::TYPE_MISMATCH);
  return false;
}

bool coerce_to_reference(uint16_t type, uint16_t ref_level, Operand& op) {
  if (op.ref_level == 0) fatal_error(Msg::REFERENCE_REQUIRED);
  if (type == VOID_TYPE && (ref_level == 1 || ref_level == op.ref_level)) return false;
  if (op.type == VOID_TYPE && (op.ref_level == 1 || op.ref_level == ref_level)) return false;
  // Void references at levels 2 and 3 pass this test, their types being equal, and fail on the
  // level below.
  if (op.type != type) fatal_error(Msg::TYPE_MISMATCH);
  if (op.ref_level != ref_level) fatal_error(Msg::REFERENCE_LEVEL_MISMATCH);
  return false;
}

}  // namespace

bool coerce_operand(uint16_t type, uint16_t ref_level, Operand& op) {
  // Runs before the coercion, which overwrites op.type when a word is narrowed to a byte.
  if (observer() != nullptr && ref_level == 0) check_fitted_value(type, op);
  return ref_level == 0 ? coerce_to_value(type, op) : coerce_to_reference(type, ref_level, op);
}
