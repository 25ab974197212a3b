// Where dosrun puts things in the 1 MB of a run, and what fills the rest:
//
//   00000-003FF  interrupt vectors: vector n -> STUB_SEGMENT:stub_offset(n)
//   00400-07EFF  DOS's memory: no code
//   07F00-07FFF  the environment: empty (two zero bytes and a zero string
//                count), then no code
//   08000-080FF  the program segment prefix (program_segment.h)
//   08100-9FFFF  the program, and after it its memory, zero; SP = FFFEh
//                over a zero word
//   A0000-FFFFF  no code, but for each vector n the stub "int n; retf 2",
//                where a program that chains to the vector it replaced
//                reaches dosrun's own service
//
// "No code" is HLT (F4h): a program that runs into memory that is not its
// own stops at once, and region_outside_program names where it went. The
// vectors' segment words are F4F4h too, so running into the vector table
// stops within two bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cpu8086/cpu.h"

constexpr uint16_t PSP_SEGMENT = 0x0800;
constexpr uint16_t ENVIRONMENT_SEGMENT = 0x07F0;
constexpr uint16_t MEMORY_END_SEGMENT = 0xA000;
constexpr uint16_t STUB_SEGMENT = 0xF4F4;
constexpr uint16_t COM_OFFSET = 0x100;
constexpr uint16_t INITIAL_SP = 0xFFFE;
constexpr uint8_t NO_CODE = 0xF4;

uint16_t stub_offset(uint8_t vector);

// The vector dosrun puts in the table for `vector`, as the 4 bytes there
// read as one little-endian value (offset low, segment high).
uint32_t initial_vector(uint8_t vector);

// Fills the memory and sets the registers for a run of `image` with the
// command tail `tail` (the image fits below the stack word).
void lay_out_memory(cpu8086::Cpu& cpu, const std::vector<uint8_t>& image, const std::string& tail);

// The name of the part of memory at `address` when it is not the program's
// (below its segment prefix, in the prefix, or above 640 KB); empty inside.
std::string region_outside_program(uint32_t address);
