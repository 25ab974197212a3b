// The instruction a run stopped at, named for dosrun's message from its
// bytes in memory, past the prefixes the core takes (cpu8086::is_prefix):
// the port I/O forms ("in al, 60h", "out dx, ax") and the instructions
// that push ("push bp", "push word [mem]", "pushf", "call", "call far",
// "int 60h", "int3", "into", and "div", "idiv", "aam" entering the divide
// error). An instruction of another kind is named by its first byte.
#pragma once

#include <cstdint>
#include <string>

#include "cpu8086/cpu.h"

std::string port_instruction(const cpu8086::Cpu& cpu, uint16_t cs, uint16_t ip);
std::string pushing_instruction(const cpu8086::Cpu& cpu, uint16_t cs, uint16_t ip);
