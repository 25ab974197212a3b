#include "codegen/inline_asm.h"

#include "front/writer.h"

void emit_asm_line(std::string_view text) { emit_line(0, text); }
