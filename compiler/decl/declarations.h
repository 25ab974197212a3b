// The top-level declarations that the driver dispatches. Each consumes its
// whole declaration, up to and including its last token, and only fills the
// tables, except a function definition, which writes the function's code.
#pragma once

#include <cstdint>

#include "decl/declarator.h"
#include "front/reader.h"

// "define" has been read.
void compile_constant_declaration(Token& token);
// "struct" has been read.
void compile_structure_declaration(Token& token);
// The type name has been read; continues into compile_function when "("
// follows the first declarator.
void compile_global_declaration(uint16_t type, Token& token);
// A body up to its "end", under the label label_counter: a blank line, the
// frame entry with the placeholder "sub     SP,00000" (patched with
// frame_size once the statements are compiled), and "mov     SP,BP",
// "pop     BP". The caller has set the frame state and writes the exit.
void compile_body(Token& token);
// The first declarator of a top-level declaration was followed by "(".
void compile_function(uint16_t type, const Declarator& declarator, bool function_allowed, Token& token);
