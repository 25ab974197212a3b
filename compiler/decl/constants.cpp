// constant -> "define" [ "@" ] NAME ( NUMBER | "'" CHAR "'" | "#" NUMBER | '"' TEXT '"' )
#include "decl/declarations.h"
#include "decl/string_pool.h"
#include "decl/tables.h"
#include "front/arithmetic.h"
#include "front/diagnostics.h"

namespace {

// '"' TEXT '"' after "@": a reference to the text in the string pool.
void read_string_value(const Token& token, ConstantEntry& entry) {
  if (!token.is("\"")) fatal_error(Msg::NO_DOUBLE_QUOTE);
  entry.type = CHAR_TYPE;
  entry.ref_level = 1;
  entry.value = read_string_into_pool(Msg::STRING_TOO_LONG);
}

// "'" CHAR "'": any one raw character, a blank or "'" included.
void read_character_value(ConstantEntry& entry) {
  entry.type = CHAR_TYPE;
  entry.value = peek_char();
  advance_char();
  if (peek_char() != '\'') fatal_error(Msg::NO_QUOTE);
  advance_char();
}

// "#" NUMBER: a character given by its code.
void read_character_code(Token& token, ConstantEntry& entry) {
  uint32_t value = parse_decimal(next_token(token).text);
  if (value > 255) fatal_error(Msg::CONSTANT_TOO_LARGE);
  entry.type = CHAR_TYPE;
  entry.value = static_cast<uint16_t>(value);
}

// NUMBER: a byte up to 255, a word up to 65535.
void read_number_value(const Token& token, ConstantEntry& entry) {
  uint32_t value = parse_decimal(token.text);
  entry.value = static_cast<uint16_t>(value & 0xFFFF);
  entry.value_high = static_cast<uint16_t>(value >> 16);
  if (entry.value_high != 0) fatal_error(Msg::CONSTANT_TOO_LARGE);
  entry.type = entry.value > 255 ? WORD_TYPE : BYTE_TYPE;
}

}  // namespace

void compile_constant_declaration(Token& token) {
  bool is_string = next_token(token).is("@");
  if (is_string) next_token(token);
  check_declared_name(token.text, find_constant(token.text) < ConstantTable.count, ConstantTable.full());
  ConstantEntry& entry = ConstantTable.next();
  entry = ConstantEntry{};
  entry.name.set(token.text);
  next_token(token);
  if (is_string) {
    read_string_value(token, entry);
  } else if (token.is("'")) {
    read_character_value(entry);
  } else if (token.is("#")) {
    read_character_code(token, entry);
  } else {
    read_number_value(token, entry);
  }
  ConstantTable.append();
}
