#include "decl/string_pool.h"

#include "compilation.h"
#include "decl/tables.h"
#include "front/reader.h"

uint16_t read_string_into_pool(Msg pool_full) {
  uint16_t start = tables().string_pool.string_pool_size;
  // The closing quote needs a byte of room too: it becomes the NUL.
  size_t count = read_string_literal(tables().string_pool.bytes + start, STRING_POOL_SIZE - start, pool_full);
  tables().string_pool.string_pool_size = static_cast<uint16_t>(start + count);
  tables().string_pool.bytes[tables().string_pool.string_pool_size++] = '\0';
  return start;
}
