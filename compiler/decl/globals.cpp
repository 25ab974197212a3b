// globals -> TYPE DECLARATOR { "," DECLARATOR } ";"
// Each variable is placed at the current data_size, without alignment.
// A "(" behind the first declarator makes the declaration a function.
#include "compilation.h"
#include "decl/declaration_reports.h"
#include "decl/declarations.h"
#include "decl/tables.h"
#include "front/arithmetic.h"
#include "front/diagnostics.h"

namespace {

bool is_global(const char* name) { return find_global(name) < tables().globals.count; }

void enter_global(uint16_t type, const Declarator& declarator) {
  // The variable starts where the data ended before its own size is added: at data_size 10 a
  // 3-byte variable gets offset 10 and the next one 13.
  uint16_t offset = tables().data_segment.data_size;
  tables().data_segment.data_size = add_saturating(tables().data_segment.data_size, declarator.size);
  if (tables().data_segment.data_size > SIZE_LIMIT) fatal_error(Msg::STRUCT_TOO_LARGE);
  VariableEntry& entry = tables().globals.next();
  entry = VariableEntry{};
  entry.name = declarator.name;
  entry.type = type;
  entry.first_dim = declarator.first_dim;
  entry.end_dim = declarator.end_dim;
  entry.ref_level = declarator.ref_level;
  entry.offset = offset;
  tables().globals.append();
  // Reported after the append, because the report reads the entry back from the table by its
  // index.
  observe_global(static_cast<uint16_t>(tables().globals.count - 1), declarator.source_line);
}

}  // namespace

uint16_t compile_global_declaration(uint16_t type) {
  Token& token = current_token();
  bool function_allowed = true;
  for (;;) {
    Declarator declarator;
    read_declarator(DeclarationKind::GLOBAL, type, declarator, is_global, tables().globals.full());
    // Dimensions rule out a function, so a "(" behind them makes compile_function end the
    // compilation.
    if (declarator.end_dim > declarator.first_dim) function_allowed = false;
    // Tested before enter_global, so a function's name takes neither an entry among the globals
    // nor any data space.
    if (token.is("(")) {
      return compile_function(type, declarator, function_allowed);
    }
    enter_global(type, declarator);
    if (token.is(";")) return NO_BODY;
    if (!token.is(",")) fatal_error(Msg::NO_COMMA);
    // Only the first declarator may be a function: in "TYPE a, f(" the "(" is an error.
    function_allowed = false;
  }
}
