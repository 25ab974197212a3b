// The statement compiler: one statement of a body, written at once, with
// forward jumps as placeholders patched in place.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "compilation.h"
#include "front/reader.h"


// Forward jumps that wait for a label further on: the head's jump to the
// main program, from the head until "begin", and the exits of every open
// loop. At most MAX_WAITING_JUMPS wait at once; counting one more ends with
// "Недостаточно памяти" before it is written. The head's jump counts among
// them on purpose, so a function's loops hold one exit fewer than the main
// program's.
constexpr uint16_t MAX_WAITING_JUMPS = 64;
void count_waiting_jumps(uint16_t count);
void release_waiting_jumps(uint16_t count);

// `token` holds the statement's first token; on return the statement has
// been consumed up to its last token.
void compile_statement();

// statements -> { statement }, from `token` up to the first token that is
// one of `enders`. After: `token` holds that ender.
void compile_statements_until(std::initializer_list<ShortWord> enders);
