// Register tracking. AX, DX, SI, DI and ES may hold values that a pending
// operand still needs; before other code overwrites such a register its value
// is pushed (save_register) and it is popped back when needed
// (restore_register). The state lives for one statement.
#pragma once

#include <cstdint>

enum RegisterNumber : uint16_t { REG_AX = 0, REG_DX = 1, REG_SI = 2, REG_DI = 3, REG_ES = 4 };

constexpr uint16_t REGISTER_COUNT = 5;
constexpr uint16_t SAVE_STACK_MAX = 128;

struct RegisterState {
  uint8_t reg_live[REGISTER_COUNT] = {};
  uint16_t save_stack[SAVE_STACK_MAX] = {};
  uint16_t save_count = 0;
};

extern RegisterState registers;

// All flags clear, the save stack empty; writes nothing.
void reset_registers();
// After: register r is free; a live value in it has been pushed.
void save_register(uint16_t r);
// After: register r holds its last value again; pops written as needed.
void restore_register(uint16_t r);

inline void set_live(uint16_t r) { registers.reg_live[r] = 1; }
inline void clear_live(uint16_t r) { registers.reg_live[r] = 0; }
inline bool is_live(uint16_t r) { return registers.reg_live[r] != 0; }
