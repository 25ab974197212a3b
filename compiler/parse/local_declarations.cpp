// Local variable declarations: a statement that begins with a type name.
// Each local is allocated below the ones before it (its size rounded up to
// even), raises frame_size when the body reaches a new extent, and becomes
// visible only after its initialiser, which therefore sees an outer object
// of the same name.
#include "codegen/loads.h"
#include "codegen/registers.h"
#include "codegen/stores.h"
#include "compilation.h"
#include "decl/declaration_reports.h"
#include "decl/declarator.h"
#include "decl/frame.h"
#include "decl/tables.h"
#include "front/diagnostics.h"
#include "parse/coercion.h"
#include "parse/expressions.h"
#include "parse/statement_forms.h"

namespace {

// initialiser -> "=" expression   (the "=" is in hand; not for arrays)
void compile_initialiser(const VariableEntry& local) {
  if (local.first_dim < local.end_dim) fatal_error(Msg::ARRAY_INIT);
  Operand target;
  target.type = local.type;
  target.kind = OperandKind::LOCAL;
  target.displacement = -static_cast<int32_t>(local.offset);
  target.ref_level = local.ref_level;
  target.indexed = false;
  target.is_value = true;
  start_register_tracking();
  Operand value;
  next_token();
  compile_expression(value);
  if (!coerce_operand(target.type, target.ref_level, value)) load_accumulator(value);
  store_operand(target);
}

// local -> { "@" } NAME { "[" COUNT "]" } [ "=" expression ]
void compile_local_declarator(uint16_t type) {
  Token& token = current_token();
  Declarator declarator;
  read_declarator(
      DeclarationKind::LOCAL, type, declarator,
      [](const char* name) { return find_local(name) < tables().locals.count; }, tables().locals.full());
  VariableEntry local;
  local.name = declarator.name;
  local.type = type;
  local.first_dim = declarator.first_dim;
  local.end_dim = declarator.end_dim;
  local.ref_level = declarator.ref_level;
  local.offset = allocate_local(declarator.size);
  if (token.is("=")) compile_initialiser(local);
  tables().locals.next() = local;
  tables().locals.append();
  observe_local(static_cast<uint16_t>(tables().locals.count - 1), declarator.source_line);
}

}  // namespace

// declaration -> TYPE local { "," local } ";"
void compile_local_declaration(uint16_t type) {
  Token& token = current_token();
  for (;;) {
    compile_local_declarator(type);
    if (token.is(";")) return;
    if (!token.is(",")) fatal_error(Msg::NO_COMMA);
  }
}
