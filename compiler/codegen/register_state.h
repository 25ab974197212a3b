// The state of register tracking (codegen/registers.h): which registers
// hold values a pending operand needs, and the registers pushed to keep
// them. One lives in each Compilation.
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
