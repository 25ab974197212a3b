// function -> TYPE { "@" } NAME "(" [ GROUP { ";" GROUP } ] ")" ( ";" | BODY "end" )
// GROUP    -> TYPE PARAM { "," PARAM },  PARAM -> { "@" } NAME
// A declaration ending in ";" is a forward declaration; a later one must
// repeat its result and its parameters (the grouping may differ).
#include "compilation.h"
#include "decl/declarations.h"
#include "decl/tables.h"
#include "front/diagnostics.h"

namespace {

bool is_parameter_since(uint16_t first, const char* name) {
  for (uint16_t i = first; i < tables().params.count; ++i) {
    if (tables().params[i].name.is(name)) return true;
  }
  return false;
}

// The parameter list of a new function, "(" already read; ends at ")".
void enter_parameter_list(FunctionEntry& function) {
  Token& token = current_token();
  uint16_t first = tables().params.count;
  next_token();
  for (;;) {
    uint16_t type = find_type(token.text);
    if (type < tables().types.count) {
      do {
        Declarator declarator;
        read_declarator(
            DeclarationKind::PARAMETER, type, declarator,
            [first](const char* name) { return is_parameter_since(first, name); }, tables().params.full());
        ParamEntry& param = tables().params.next();
        param = ParamEntry{};
        param.name = declarator.name;
        param.type = type;
        param.ref_level = declarator.ref_level;
        param.source_line = declarator.source_line;
        ++tables().params.count;
        if (!token.is(")") && !token.is(";") && !token.is(",")) fatal_error(Msg::NO_COMMA);
      } while (token.is(","));
    }
    if (token.is(")")) break;
    if (!token.is(";")) fatal_error(Msg::NO_SEMICOLON);
    next_token();
  }
  function.first_param = first;
  function.end_param = tables().params.count;
}

// One "{ "@" } NAME" of a repeated list, compared with the stored parameter.
void match_parameter(uint16_t type, const ParamEntry& stored) {
  Token& token = current_token();
  uint16_t ref_level = 0;
  while (next_token().is("@")) ++ref_level;
  if (!stored.name.is(token.text) || stored.type != type || stored.ref_level != ref_level) {
    fatal_error(Msg::FORWARD_MISMATCH);
  }
}

// The list of a repeated declaration, "(" already read; ends at ")". It may
// stop before the stored list does; it may not go on past it.
void match_parameter_list(const FunctionEntry& function) {
  Token& token = current_token();
  uint16_t next = function.first_param;
  for (;;) {
    uint16_t type = find_type(next_token().text);
    while (type < tables().types.count && next < function.end_param) {
      match_parameter(type, tables().params[next++]);
      next_token();
      if (token.is(")") || token.is(";")) break;
      if (!token.is(",")) fatal_error(Msg::NO_COMMA);
    }
    if (token.is(")")) return;
    if (!token.is(";")) fatal_error(Msg::NO_SEMICOLON);
  }
}

}  // namespace

uint16_t compile_function(uint16_t type, const Declarator& declarator, bool function_allowed) {
  if (!function_allowed) fatal_error(Msg::FUNCTION_NOT_ALLOWED);
  uint64_t source_line = reader().line_number;
  uint16_t index = find_function(declarator.name.text);
  bool known = index < tables().functions.count;
  if (!known) {
    if (tables().functions.full()) fatal_error(Msg::OUT_OF_MEMORY);
    FunctionEntry& function = tables().functions.next();
    function = FunctionEntry{};
    function.name = declarator.name;
    function.type = type;
    function.ref_level = declarator.ref_level;
    enter_parameter_list(function);
    tables().functions.append();
  } else {
    const FunctionEntry& function = tables().functions[index];
    if (function.type != type || function.ref_level != declarator.ref_level) {
      fatal_error(Msg::FORWARD_MISMATCH);
    }
    match_parameter_list(function);
  }
  if (next_token().is(";")) {
    if (known) fatal_error(Msg::DUPLICATE);
    return NO_BODY;
  }
  push_back_token();
  // A function has one body: calls compiled before a second one would keep
  // the old label while later ones took the new.
  if (known && tables().functions[index].label != 0) fatal_error(Msg::DUPLICATE);
  if (!known) index = static_cast<uint16_t>(tables().functions.count - 1);
  tables().functions[index].source_line = source_line;
  return index;
}
