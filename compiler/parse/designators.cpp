// compile_designator: a name with its "@" prefixes, array indices, pointer
// indices and fields. Names are looked up as locals, parameters of the
// function being compiled, globals, constants, then functions. The number of
// "@" written is the reference level of the result: fewer than declared
// follow the reference automatically, one more takes the address.
//
// Array indices combine into a row-major element number in SI, which is
// scaled and moved into DI (the operand becomes indexed); a pointer index is
// scaled in BX and added to the pointer's offset in ES:DI.
#include "parse/designators.h"

#include <string>

#include "codegen/loads.h"
#include "codegen/registers.h"
#include "decl/frame.h"
#include "decl/tables.h"
#include "front/diagnostics.h"
#include "front/writer.h"
#include "parse/calls.h"
#include "parse/expressions.h"

namespace {

// The state of one designator while it is compiled.
struct Designator {
  uint16_t prefixes = 0;   // the "@" written in front of the name
  uint16_t ref_level = 0;  // levels the designator still holds
  uint16_t dim = 0;        // next DimTable entry of the component to index
  uint16_t dim_end = 0;
  bool callable = false;   // a call written without "@", nothing selected from it
};

void make_variable(const VariableEntry& entry, int16_t kind, Operand& op, Designator& d) {
  op = Operand{};
  op.type = entry.type;
  op.kind = kind;
  op.offset = entry.offset;
  op.ref_level = d.prefixes;
  d.ref_level = entry.ref_level;
  d.dim = entry.first_dim;
  d.dim_end = entry.end_dim;
}

bool find_parameter(const char* name, Operand& op, Designator& d) {
  if (!in_function_body()) return false;
  const FunctionEntry& function = FunctionTable[frame.current_function];
  for (uint16_t p = function.first_param; p < function.end_param; ++p) {
    const ParamEntry& param = ParamTable[p];
    if (!param.name.is(name)) continue;
    op = Operand{};
    op.type = param.type;
    op.kind = KIND_PARAM;
    op.offset = param.offset;
    op.ref_level = d.prefixes;
    d.ref_level = param.ref_level;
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
    op.kind = KIND_CONST;
    op.ref_level = constant.ref_level;
  } else {
    op.kind = KIND_POOL;
    op.ref_level = 1;
    op.is_value = 0;
  }
}

// The first table that knows the name wins.
void look_up_name(Token& token, Operand& op, Designator& d) {
  const char* name = token.text;
  if (uint16_t i = find_local(name); i < LocalTable.count) {
    make_variable(LocalTable[i], KIND_LOCAL, op, d);
    return;
  }
  if (find_parameter(name, op, d)) return;
  if (uint16_t i = find_global(name); i < GlobalTable.count) {
    make_variable(GlobalTable[i], KIND_GLOBAL, op, d);
    return;
  }
  if (uint16_t i = find_constant(name); i < ConstantTable.count) {
    make_constant(ConstantTable[i], op, d);
    return;
  }
  uint16_t f = find_function(name);
  if (f >= FunctionTable.count) fatal_error(Msg::NO_IDENTIFIER);
  compile_call(f, d.prefixes, token, op);
  d.ref_level = FunctionTable[f].ref_level;
  d.callable = d.prefixes == 0;
}

// index -> "[" expression "]"   (the "[" is in hand). After: the index, a
// byte or word, is in BX.
void compile_index_value(Token& token) {
  Operand index;
  compile_expression(0, next_token(token), index);
  if (!token.is("]")) fatal_error(Msg::NO_BRACKET);
  load_secondary(index);
  if (index.type == BYTE_TYPE) emit_line(0, "xor     BH,BH");
  if (index.ref_level != 0) fatal_error(Msg::REFERENCE_NOT_ALLOWED);
  if (index.type != BYTE_TYPE && index.type != WORD_TYPE) fatal_error(Msg::TYPE_MISMATCH);
}

// SI = SI * count + BX: the element number so far, one dimension further.
void combine_index(uint16_t count) {
  restore_register(REG_SI);
  save_register(REG_DX);
  save_register(REG_AX);
  emit_line(0, std::string("mov     AX,") + decimal_text(count, 0));
  emit_line(0, "mul     SI");
  emit_line(0, "add     AX,BX");
  emit_line(0, "mov     SI,AX");
}

// `reg` (SI or BX) times `size`, by shifts where the size allows.
void scale_register(const char* reg, uint16_t size) {
  if (size == 1) return;
  if (size == 2 || size == 4) {
    emit_line(0, std::string("shl     ") + reg + ",1");
    if (size == 4) emit_line(0, std::string("shl     ") + reg + ",1");
    return;
  }
  save_register(REG_DX);
  save_register(REG_AX);
  emit_line(0, std::string("mov     AX,") + decimal_text(size, 0));
  emit_line(0, std::string("mul     ") + reg);
  emit_line(0, std::string("mov     ") + reg + ",AX");
}

// The element number in SI becomes a byte offset in DI.
void index_operand(Operand& op, const Designator& d) {
  scale_register("SI", d.ref_level != 0 ? 4 : TypeTable[op.type].size);
  if (op.indexed) {
    restore_register(REG_DI);
    emit_line(0, "add     DI,SI");
  } else {
    save_register(REG_DI);
    emit_line(0, "mov     DI,SI");
    op.indexed = 1;
  }
  clear_live(REG_SI);
  set_live(REG_DI);
}

// indices -> { "[" expression "]" }   (all dimensions of the component or
// none). Gives false for an array used without indices: only its address
// may be taken, and nothing may follow it.
bool compile_array_indices(Token& token, Operand& op, Designator& d) {
  if (d.dim == d.dim_end) return true;
  uint16_t first = d.dim;
  for (; d.dim < d.dim_end; ++d.dim) {
    if (!next_token(token).is("[")) {
      if (d.dim > first) fatal_error(Msg::NO_BRACKET);
      if (d.prefixes < d.ref_level + 1) fatal_error(Msg::NO_ADDRESS);
      return false;
    }
    compile_index_value(token);
    if (d.dim == first) {
      save_register(REG_SI);
      emit_line(0, "mov     SI,BX");
      set_live(REG_SI);
    } else {
      combine_index(DimTable[d.dim]);
    }
  }
  index_operand(op, d);
  return true;
}

// pointer-indices -> { "[" expression "]" }   (one per reference level)
void compile_pointer_indices(Token& token, Operand& op, Designator& d) {
  next_token(token);
  while (token.is("[") && d.ref_level >= 1) {
    uint16_t size = d.ref_level > 1 ? 4 : TypeTable[op.type].size;
    compile_index_value(token);
    scale_register("BX", size);
    load_pointer(op);
    emit_line(0, "add     DI,BX");
    d.callable = false;
    --d.ref_level;
    next_token(token);
  }
}

// field -> "." NAME   (the "." is in hand; the field is taken from the
// object itself, so every reference that leads to it is followed first)
void compile_field(Token& token, Operand& op, Designator& d) {
  for (; d.ref_level > 0; --d.ref_level) load_pointer(op);
  next_token(token);
  const TypeEntry& type = TypeTable[op.type];
  uint16_t f = type.first_field;
  while (f < type.end_field && !FieldTable[f].name.is(token.text)) ++f;
  if (f >= type.end_field) fatal_error(Msg::NO_FIELD);
  const FieldEntry& field = FieldTable[f];
  if (op.kind == KIND_LOCAL) {
    op.offset = static_cast<uint16_t>(op.offset - field.offset);
  } else {
    op.offset = static_cast<uint16_t>(op.offset + field.offset);
  }
  op.type = field.type;
  d.dim = field.first_dim;
  d.dim_end = field.end_dim;
  d.ref_level = field.ref_level;
  d.callable = false;
}

// selectors -> { indices pointer-indices [ field ] }
void compile_selectors(Token& token, Operand& op, Designator& d) {
  for (;;) {
    if (!compile_array_indices(token, op, d)) return;
    compile_pointer_indices(token, op, d);
    if (!token.is(".")) return;
    compile_field(token, op, d);
  }
}

// With k "@" and R levels left: k = R the stored value, k < R the object
// R - k references further, k = R + 1 the address.
void apply_reference_rule(Operand& op, const Designator& d) {
  if (d.prefixes > d.ref_level) {
    if (d.prefixes - 1 > d.ref_level) fatal_error(Msg::NO_ADDRESS);
    op.is_value = 0;
    return;
  }
  op.is_value = 1;
  for (uint16_t i = d.ref_level - d.prefixes; i > 0; --i) load_pointer(op);
}

}  // namespace

// designator -> { "@" } NAME selectors
bool compile_designator(uint16_t level, Token& token, Operand& op) {
  Designator d;
  while (token.is("@")) {
    ++d.prefixes;
    next_token(token);
  }
  look_up_name(token, op, d);
  compile_selectors(token, op, d);
  if (level > LEVEL_TARGET && token.is(";")) {
    if (d.callable) return true;
    fatal_error(Msg::NO_EQUALS);
  }
  apply_reference_rule(op, d);
  return false;
}
