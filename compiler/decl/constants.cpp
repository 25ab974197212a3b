// constant -> "define" [ "@" ] NAME ( NUMBER | "'" CHAR "'" | "#" NUMBER | '"' TEXT '"' )
#include "compilation.h"
#include "decl/declarations.h"
#include "decl/string_pool.h"
#include "decl/tables.h"
#include "front/diagnostics.h"

namespace {

// '"' TEXT '"' after "@": a reference to the text in the string pool.
void set_string(ConstantEntry& entry) {
  const Token& token = current_token();
  if (!token.is("\"")) fatal_error(Msg::NO_DOUBLE_QUOTE);
  entry.type = CHAR_TYPE;
  entry.ref_level = 1;
  entry.value = read_string_into_pool(Msg::STRING_TOO_LONG);
}

// "'" CHAR "'": any one raw character, a blank or "'" included.
void set_character(ConstantEntry& entry) {
  entry.type = CHAR_TYPE;
  entry.value = read_character_literal();
}

// "#" NUMBER: a character given by its code.
void set_character_code(ConstantEntry& entry) {
  entry.type = CHAR_TYPE;
  entry.value = read_character_code();
}

// NUMBER: a byte up to 255, a word up to 65535.
void set_number(ConstantEntry& entry) {
  entry.value = read_number_value();
  entry.type = entry.value > 255 ? WORD_TYPE : BYTE_TYPE;
}

}  // namespace

void compile_constant_declaration() {
  Token& token = current_token();
  bool is_string = next_token().is("@");
  if (is_string) next_token();
  check_declared_name(token.text, find_constant(token.text) < tables().constants.count, tables().constants.full());
  ConstantEntry& entry = tables().constants.next();
  entry = ConstantEntry{};
  entry.name.set(token.text);
  next_token();
  if (is_string) {
    set_string(entry);
  } else if (token.is("'")) {
    set_character(entry);
  } else if (token.is("#")) {
    set_character_code(entry);
  } else {
    set_number(entry);
  }
  tables().constants.append();
}
