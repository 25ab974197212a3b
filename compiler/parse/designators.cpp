// compile_designator: a name with its "@" prefixes, array indices, pointer
// indices and fields. Names are looked up as locals, parameters of the
// function being compiled, globals, constants, then functions. The number of
// "@" written is the reference level of the result: fewer than declared
// follow the reference automatically, one more takes the address.
//
// The code of array and pointer indices is codegen/indexing.h's.
#include "parse/designators.h"

#include "codegen/indexing.h"
#include "codegen/loads.h"
#include "codegen/pointer_load.h"
#include "compilation.h"
#include "decl/frame.h"
#include "decl/sizes.h"
#include "decl/tables.h"
#include "front/diagnostics.h"
#include "parse/calls.h"
#include "parse/expressions.h"

namespace {

// The state of one designator while it is compiled.
struct Designator {
  uint16_t prefixes = 0;   // the "@" written in front of the name
  uint16_t levels_left = 0;  // reference levels declared and not yet followed
  uint16_t dim = 0;        // next tables().dims entry of the component to index
  uint16_t dim_end = 0;
  bool callable = false;   // a call written without "@", nothing selected from it
};

// A global, or a local (its entry's offset is its distance below BP).
void make_variable(const VariableEntry& entry, OperandKind kind, Operand& op, Designator& d) {
  op = Operand{};
  op.type = entry.type;
  op.kind = kind;
  if (kind == OperandKind::LOCAL) {
    op.displacement = -static_cast<int32_t>(entry.offset);
  } else {
    op.offset = entry.offset;
  }
  op.ref_level = d.prefixes;
  d.levels_left = entry.ref_level;
  d.dim = entry.first_dim;
  d.dim_end = entry.end_dim;
}

bool find_parameter(const NameKey& name, Operand& op, Designator& d) {
  // The main program has none, and its mask is empty.
  if ((frame().parameter_names & name.mask_bit()) == 0) return false;
  const FunctionEntry& function = tables().functions[frame().current_function];
  for (uint16_t p = function.first_param; p < function.end_param; ++p) {
    const ParamEntry& param = tables().params[p];
    if (!param.name.matches(name)) continue;
    op = Operand{};
    op.type = param.type;
    op.kind = OperandKind::PARAM;
    op.displacement = param.offset;
    op.ref_level = d.prefixes;
    d.levels_left = param.ref_level;
    return true;
  }
  return false;
}

// A number constant takes no "@", a string constant exactly one.
void make_constant(const ConstantEntry& constant, Operand& op, Designator& d) {
  if (constant.ref_level != d.prefixes) fatal_error(Msg::REFERENCE_NOT_ALLOWED);
  op = Operand{};
  op.type = constant.type;
  op.offset = constant.value;
  if (d.prefixes == 0) {
    op.kind = OperandKind::CONST;
    op.ref_level = constant.ref_level;
  } else {
    op.kind = OperandKind::POOL;
    op.ref_level = 1;
    op.is_value = false;
  }
}

// The first table that knows the name wins.
bool look_up_object(const NameKey& name, Operand& op, Designator& d) {
  if (uint16_t i = find_local(name); i < tables().locals.count) {
    make_variable(tables().locals[i], OperandKind::LOCAL, op, d);
    return true;
  }
  if (find_parameter(name, op, d)) return true;
  if (uint16_t i = find_global(name); i < tables().globals.count) {
    make_variable(tables().globals[i], OperandKind::GLOBAL, op, d);
    return true;
  }
  if (uint16_t i = find_constant(name); i < tables().constants.count) {
    make_constant(tables().constants[i], op, d);
    return true;
  }
  return false;
}

// NAME: an object, or else a function called.
void look_up_name(Operand& op, Designator& d) {
  Token& token = current_token();
  NameKey name = NameKey::of_padded(token.text);
  if (look_up_object(name, op, d)) {
    next_token();
    return;
  }
  uint16_t f = find_function(name);
  if (f >= tables().functions.count) fatal_error(Msg::NO_IDENTIFIER);
  compile_call(f, d.prefixes, op);
  d.levels_left = tables().functions[f].ref_level;
  d.callable = d.prefixes == 0;
}

// index -> "[" expression "]"   (the "[" is in hand). After: the index, a
// byte or word, is in BX, and `token` holds the "]": the code that uses the
// index is written before the next token is read.
void compile_index_value() {
  Token& token = current_token();
  Operand index;
  next_token();
  compile_expression(index);
  if (!token.is("]")) fatal_error(Msg::NO_BRACKET);
  load_index(index);
  if (index.ref_level != 0) fatal_error(Msg::REFERENCE_NOT_ALLOWED);
  if (index.type != BYTE_TYPE && index.type != WORD_TYPE) fatal_error(Msg::TYPE_MISMATCH);
}

// indices -> { "[" expression "]" }   (all dimensions of the component or
// none). Gives false for an array used without indices: only its address
// may be taken, and nothing may follow it.
bool compile_array_indices(Operand& op, Designator& d) {
  Token& token = current_token();
  if (d.dim == d.dim_end) return true;
  uint16_t first = d.dim;
  for (; d.dim < d.dim_end; ++d.dim) {
    if (d.dim > first) next_token();
    if (!token.is("[")) {
      if (d.dim > first) fatal_error(Msg::NO_BRACKET);
      if (d.prefixes < d.levels_left + 1) fatal_error(Msg::NO_ADDRESS);
      return false;
    }
    compile_index_value();
    if (d.dim == first) {
      start_element_number();
    } else {
      add_dimension(tables().dims[d.dim]);
    }
  }
  index_by_element_number(op, object_size(op.type, d.levels_left));
  next_token();
  return true;
}

// pointer-indices -> { "[" expression "]" }   (one per reference level)
void compile_pointer_indices(Operand& op, Designator& d) {
  Token& token = current_token();
  while (token.is("[") && d.levels_left >= 1) {
    uint16_t size = object_size(op.type, d.levels_left - 1);
    compile_index_value();
    index_pointer(op, size);
    d.callable = false;
    --d.levels_left;
    next_token();
  }
}

// field -> "." NAME   (the "." is in hand; the field is taken from the
// object itself, so every reference that leads to it is followed first)
void compile_field(Operand& op, Designator& d) {
  Token& token = current_token();
  for (; d.levels_left > 0; --d.levels_left) load_pointer(op);
  next_token();
  const TypeEntry& type = tables().types[op.type];
  NameKey name = NameKey::of_padded(token.text);
  uint16_t f = type.first_field;
  while (f < type.end_field && !tables().fields[f].name.matches(name)) ++f;
  if (f >= type.end_field) fatal_error(Msg::NO_FIELD);
  const FieldEntry& field = tables().fields[f];
  advance_operand(op, field.offset);
  op.type = field.type;
  d.dim = field.first_dim;
  d.dim_end = field.end_dim;
  d.levels_left = field.ref_level;
  d.callable = false;
  next_token();
}

// selectors -> { indices pointer-indices [ field ] }
void compile_selectors(Operand& op, Designator& d) {
  Token& token = current_token();
  for (;;) {
    if (!compile_array_indices(op, d)) return;
    compile_pointer_indices(op, d);
    if (!token.is(".")) return;
    compile_field(op, d);
  }
}

// With k "@" and R levels left: k = R the stored value, k < R the object
// R - k references further, k = R + 1 the address.
void apply_reference_rule(Operand& op, const Designator& d) {
  if (d.prefixes > d.levels_left) {
    if (d.prefixes - 1 > d.levels_left) fatal_error(Msg::NO_ADDRESS);
    op.is_value = false;
    return;
  }
  op.is_value = true;
  for (uint16_t i = d.levels_left - d.prefixes; i > 0; --i) load_pointer(op);
}

}  // namespace

// designator -> { "@" } NAME selectors
bool compile_designator(ExpressionContext context, Operand& op) {
  Token& token = current_token();
  Designator d;
  while (token.is("@")) {
    ++d.prefixes;
    next_token();
  }
  look_up_name(op, d);
  compile_selectors(op, d);
  if (context == ExpressionContext::STATEMENT && token.is(";")) {
    if (d.callable) return true;
    fatal_error(Msg::NO_EQUALS);
  }
  apply_reference_rule(op, d);
  return false;
}
