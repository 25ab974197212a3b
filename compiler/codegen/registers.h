// Register tracking. AX, DX, SI, DI and ES may hold values that a pending
// operand still needs; before other code overwrites such a register its value
// is pushed (save_register) and it is popped back when needed
// (restore_register). The state lives for one statement.
#pragma once

#include <cstdint>

#include "codegen/register_state.h"
#include "compilation.h"
#include "front/diagnostics.h"



// At the start of each statement and expression that tracks registers: all
// flags clear, the save stack empty; writes nothing.
void start_register_tracking();
inline void set_live(uint16_t r) { registers().reg_live[r] = 1; }
inline void clear_live(uint16_t r) { registers().reg_live[r] = 0; }
inline bool is_live(uint16_t r) { return registers().reg_live[r] != 0; }

// The out-of-line parts of the two below: the push of live r, the pops
// down to r.
void push_live_register(uint16_t r);
void pop_registers_down_to(uint16_t r);

// After: register r is free; a live value in it has been pushed. Most
// calls find r free, which is tested in line.
inline void save_register(uint16_t r) {
  if (r >= REGISTER_COUNT) internal_error();
  if (is_live(r)) push_live_register(r);
}
// After: register r holds its last value again; pops written as needed.
inline void restore_register(uint16_t r) {
  if (r >= REGISTER_COUNT) internal_error();
  if (!is_live(r)) pop_registers_down_to(r);
}
