// Calls. The caller saves the registers it still needs, evaluates and pushes
// each argument as soon as it is computed (the callee removes them), and
// finds the result in AL, AX or DX:AX. A callee whose body has not begun yet
// is called through the placeholder "@00000", which the program's tail
// rewrites (codegen/call_sites.h).
#include "parse/calls.h"

#include "codegen/call_sites.h"
#include "codegen/loads.h"
#include "codegen/registers.h"
#include "compilation.h"
#include "decl/sizes.h"
#include "decl/tables.h"
#include "front/diagnostics.h"
#include "parse/coercion.h"
#include "parse/expressions.h"

namespace {

// The bytes a result occupies in registers: 0, 2 (AL or AX) or 4 (DX:AX).
uint16_t result_size(const FunctionEntry& function) {
  uint16_t size = round_up_to_even(complete_object_size(function.type, function.ref_level));
  if (size != 0 && size != 2 && size != 4) fatal_error(Msg::NOT_IMPLEMENTED);
  return size;
}

// arguments -> [ expression { "," expression } ]   (one per parameter)
void compile_arguments(const FunctionEntry& function) {
  Token& token = current_token();
  for (uint16_t p = function.first_param; p < function.end_param; ++p) {
    if (p != function.first_param) {
      if (!token.is(",")) fatal_error(Msg::NO_COMMA);
      next_token();
    }
    const ParamEntry& param = tables().params[p];
    Operand argument;
    compile_expression(argument);
    if (!coerce_operand(param.type, param.ref_level, argument)) load_accumulator(argument);
    emit_push_argument(slot_size(param.type, param.ref_level));
  }
}

}  // namespace

void compile_call(uint16_t function, uint16_t prefixes, Operand& op) {
  Token& token = current_token();
  for (uint16_t r : {REG_ES, REG_DI, REG_SI, REG_DX, REG_AX}) save_register(r);
  const FunctionEntry& entry = tables().functions[function];
  uint16_t size = result_size(entry);
  if (!next_token().is("(")) fatal_error(Msg::NO_BRACKET);
  next_token();
  compile_arguments(entry);
  if (!token.is(")")) fatal_error(Msg::NO_BRACKET);
  emit_call(function);
  if (size != 0) set_live(REG_AX);
  if (size == 4) set_live(REG_DX);
  op = Operand{};
  op.type = entry.type;
  op.kind = OperandKind::REG;
  op.offset = 0;
  op.held_size = static_cast<int16_t>(size);
  op.ref_level = prefixes;
  next_token();
}
