/*
 * Streams the rest of a source line into one output line.
 */
#include "codegen/inline_asm.h"

#include "front/reader.h"
#include "front/writer.h"

void copy_asm_line() {
  begin_long_line(0);
  read_rest_of_line(add_to_long_line);
  end_long_line();
}
