// The statement forms behind compile_statement, one function each. Each is
// entered with its first token (the keyword, or the type name of a
// declaration) in `token` and consumes the statement up to its last token.
// Internal to the statement compiler.
#pragma once

#include <cstdint>

#include "front/reader.h"
#include "codegen/labels.h"
#include "text/messages.h"

// A boolean condition, from `token` on, followed by `follower` (else
// `missing`), tested so that "jnz" jumps to a new label, which it gives; the
// line written after it is taken when the condition is false. After:
// `token` holds the follower.
Label compile_condition(const ShortWord& follower, Msg missing);

void compile_if();
void compile_select();
void compile_repeat();
void compile_while();
void compile_loop();
void compile_exit();

void compile_local_declaration(uint16_t type);
