// The line of an "asm" statement: written as the source gives it, as one
// unlabelled line.
#pragma once

#include <string_view>

void emit_asm_line(std::string_view text);
