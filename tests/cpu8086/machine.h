// A small harness for the core's tests: a Cpu with code placed at CS:IP and
// the segment registers and stack set apart from it, so that a test only
// writes the bytes that matter.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cpu8086/cpu.h"

namespace cpu8086_test {

constexpr uint16_t CODE = 0x1000, DATA = 0x2000, EXTRA = 0x3000, STACK = 0x4000;
constexpr uint16_t START = 0x0100;

// Registers with CS:IP = CODE:START, DS, ES, SS as above, SP = 0x0100.
cpu8086::Registers initial_registers();

// Stores `code` at CODE:START and sets the initial registers.
void load(cpu8086::Cpu& cpu, const std::vector<uint8_t>& code);

void poke(cpu8086::Cpu& cpu, uint32_t address, std::initializer_list<uint8_t> bytes);
uint16_t peek_word(const cpu8086::Cpu& cpu, uint32_t address);

// Code in the forms the compiler writes, which the core runs as
// superinstructions: a loop over an array (machine.cpp says which).
extern const std::vector<uint8_t> COMPILED_IDIOMS;

}  // namespace cpu8086_test
