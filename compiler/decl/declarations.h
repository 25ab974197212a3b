// The top-level declarations that the program compiler dispatches. Each
// consumes its whole declaration, up to and including its last token, and
// only fills the tables; a function's body is left to the program compiler.
#pragma once

#include <cstdint>

#include "decl/declarator.h"
#include "front/reader.h"

// "define" has been read.
void compile_constant_declaration();
// "struct" has been read.
void compile_structure_declaration();
// What compile_global_declaration gives when no function body follows.
constexpr uint16_t NO_BODY = 0xFFFF;

// The type name has been read; continues into compile_function when "("
// follows the first declarator. Gives NO_BODY, or the function whose body
// follows (its first token read and pushed back).
uint16_t compile_global_declaration(uint16_t type);
// The first declarator of a top-level declaration was followed by "(": the
// header, and a forward declaration's ";". Without `function_allowed` (the
// declarator had dimensions or followed another one) it ends with
// "Описание функции недопустимо". Gives NO_BODY after a forward declaration,
// else the function whose body follows.
uint16_t compile_function(uint16_t type, const Declarator& declarator, bool function_allowed);
