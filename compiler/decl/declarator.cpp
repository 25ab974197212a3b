#include "decl/declarator.h"

#include "compilation.h"
#include "decl/sizes.h"
#include "front/arithmetic.h"
#include "front/diagnostics.h"

namespace {

Msg size_message(DeclarationKind kind) {
  return kind == DeclarationKind::LOCAL ? Msg::SEGMENT_OVERFLOW : Msg::STRUCT_TOO_LARGE;
}

// Element count of one dimension: a byte or word constant, or a number.
uint16_t read_dimension_count() {
  const Token& token = current_token();
  uint32_t count;
  if (uint16_t index = find_constant(token.text); index < tables().constants.count) {
    const ConstantEntry& constant = tables().constants[index];
    if (constant.type != BYTE_TYPE && constant.type != WORD_TYPE) fatal_error(Msg::TYPE_MISMATCH);
    count = (static_cast<uint32_t>(constant.value_high) << 16) | constant.value;
  } else {
    count = parse_decimal(token.text);
  }
  if (count > 0xFFFF) fatal_error(Msg::CONSTANT_TOO_LARGE);
  if (count < 2) fatal_error(Msg::EMPTY_ARRAY);
  return static_cast<uint16_t>(count);
}

// { "[" COUNT "]" }: multiplies out.size by each count and appends it to
// tables().dims. On entry and on return `token` is the token behind the last part read.
void read_dimensions(DeclarationKind kind, Declarator& out) {
  Token& token = current_token();
  while (token.is("[")) {
    next_token();
    uint16_t count = read_dimension_count();
    out.size = mul_saturating(out.size, count);
    if (out.size > SIZE_LIMIT) fatal_error(size_message(kind));
    if (!next_token().is("]")) fatal_error(Msg::NO_BRACKET);
    if (tables().dims.full()) fatal_error(Msg::OUT_OF_MEMORY);
    tables().dims[tables().dims.count++] = count;
    next_token();
  }
}

}  // namespace

void check_declared_name(const char* name, bool is_duplicate, bool table_full) {
  if (!is_name_start(static_cast<unsigned char>(name[0]))) fatal_error(Msg::NO_IDENTIFIER);
  if (std::strlen(name) > MAX_NAME) fatal_error(Msg::NAME_TOO_LONG);
  if (is_duplicate) fatal_error(Msg::DUPLICATE);
  if (table_full) fatal_error(Msg::OUT_OF_MEMORY);
}

void read_declarator(DeclarationKind kind, uint16_t type, Declarator& out,
                     const std::function<bool(const char*)>& is_duplicate, bool table_full) {
  const Token& token = current_token();
  out = Declarator{};
  while (next_token().is("@")) ++out.ref_level;
  check_declared_name(token.text, is_duplicate(token.text), table_full);
  out.name.set(token.text);
  out.source_line = reader().line_number;
  // A parameter's type may still be incomplete here; its frame is laid out
  // when the body begins.
  out.size = kind == DeclarationKind::PARAMETER ? object_size(type, out.ref_level)
                                                : complete_object_size(type, out.ref_level);
  out.first_dim = tables().dims.count;
  next_token();
  if (kind != DeclarationKind::PARAMETER) read_dimensions(kind, out);
  out.end_dim = tables().dims.count;
}
