#include "decl/string_pool.h"

#include "decl/tables.h"
#include "front/diagnostics.h"
#include "front/reader.h"

uint16_t read_string_into_pool(Msg pool_full) {
  uint16_t start = string_pool.string_pool_size;
  for (;;) {
    unsigned char ch = peek_char();
    if (ch == END_OF_DATA) fatal_error(Msg::END_OF_FILE);
    if (ch == '\r' || ch == '\n') fatal_error(Msg::NO_DOUBLE_QUOTE);
    if (string_pool.string_pool_size >= STRING_POOL_SIZE) fatal_error(pool_full);
    advance_char();
    if (ch == '"') break;
    string_pool.bytes[string_pool.string_pool_size++] = ch;
  }
  string_pool.bytes[string_pool.string_pool_size++] = '\0';
  return start;
}
