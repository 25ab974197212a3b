// Literal primaries, their characters and numbers lexed by the reader. The
// values are not folded: they stay constants until an operator, store or
// call loads them.
#include "parse/literals.h"

#include <array>
#include <cstdint>

#include "compilation.h"
#include "decl/string_pool.h"
#include "decl/tables.h"
#include "front/diagnostics.h"

namespace {

void make_constant(Operand& op, uint16_t type, uint16_t value) {
  op = Operand{};
  op.type = type;
  op.kind = OperandKind::CONST;
  op.offset = value;
  op.ref_level = 0;
  op.is_value = true;
}

// literal -> "FALSE" | "TRUE" | "NULL"
bool compile_named_literal(Operand& op) {
  Token& token = current_token();
  if (token.is("FALSE")) {
    make_constant(op, BOOLEAN_TYPE, 0);
  } else if (token.is("TRUE")) {
    make_constant(op, BOOLEAN_TYPE, 1);
  } else if (token.is("NULL")) {
    make_constant(op, VOID_TYPE, 0);
    op.ref_level = 1;
    op.is_value = false;
  } else {
    return false;
  }
  next_token();
  return true;
}

// literal -> "'" any-character "'"   (the apostrophe token is in hand)
void compile_character(Operand& op) {
  make_constant(op, CHAR_TYPE, read_character_literal());
  next_token();
}

// literal -> "#" NUMBER   (a character given by its code, 0 to 255)
void compile_character_code(Operand& op) {
  make_constant(op, CHAR_TYPE, read_character_code());
  next_token();
}

// literal -> '"' { character } '"'   (no escapes; may be empty)
void compile_string(Operand& op) {
  uint16_t start = read_string_into_pool(Msg::OUT_OF_MEMORY);
  op = Operand{};
  op.type = CHAR_TYPE;
  op.kind = OperandKind::POOL;
  op.offset = start;
  op.ref_level = 1;
  op.is_value = false;
  next_token();
}

// literal -> NUMBER   (a byte up to 255, a word up to 65535)
void compile_number(Operand& op) {
  uint16_t value = read_number_value();
  make_constant(op, value > 255 ? WORD_TYPE : BYTE_TYPE, value);
  next_token();
}

// What a token's first character says of a literal: a token of one of the
// marks is that mark alone, and only F, T and N begin a named one.
enum class LiteralStart : uint8_t { NONE, NUMBER, NAMED, CHARACTER, CHARACTER_CODE, STRING };

constexpr std::array<LiteralStart, 256> make_literal_starts() {
  std::array<LiteralStart, 256> starts{};
  for (int c = '0'; c <= '9'; ++c) starts[c] = LiteralStart::NUMBER;
  starts['F'] = starts['T'] = starts['N'] = LiteralStart::NAMED;
  starts['\''] = LiteralStart::CHARACTER;
  starts['#'] = LiteralStart::CHARACTER_CODE;
  starts['"'] = LiteralStart::STRING;
  return starts;
}

constexpr std::array<LiteralStart, 256> LITERAL_STARTS = make_literal_starts();

}  // namespace

bool compile_literal(Operand& op) {
  switch (LITERAL_STARTS[static_cast<unsigned char>(current_token().first())]) {
    case LiteralStart::NONE:
      return false;
    case LiteralStart::NUMBER:
      compile_number(op);
      return true;
    case LiteralStart::NAMED:
      return compile_named_literal(op);
    case LiteralStart::CHARACTER:
      compile_character(op);
      return true;
    case LiteralStart::CHARACTER_CODE:
      compile_character_code(op);
      return true;
    case LiteralStart::STRING:
      compile_string(op);
      return true;
  }
  return false;
}
