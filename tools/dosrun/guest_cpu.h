// The emulated CPU as the DOS services see it while they serve one call:
// the 16-bit registers they read and set, the carry flag, and the 1 MB of
// memory addressed by segment and offset. The registers are a copy the
// caller takes before the call and hands back to the CPU after it; memory
// goes straight to the CPU, whose stores drop any decoded code they hit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu8086/cpu.h"

class GuestCpu {
 public:
  static constexpr uint32_t MEMORY_SIZE = cpu8086::MEMORY_SIZE;
  enum Reg { AX, BX, CX, DX, DS };

  GuestCpu(cpu8086::Cpu& cpu, cpu8086::Registers& registers) : cpu_(cpu), registers_(registers) {}

  uint16_t get(Reg reg) const { return field(reg); }
  void set(Reg reg, uint16_t value) { field(reg) = value; }
  uint8_t get_low(Reg reg) const { return static_cast<uint8_t>(get(reg) & 0xFF); }
  uint8_t get_high(Reg reg) const { return static_cast<uint8_t>(get(reg) >> 8); }
  void set_low(Reg reg, uint8_t value) { set(reg, static_cast<uint16_t>((get(reg) & 0xFF00) | value)); }
  void set_carry(bool carry);

  // Segment and offset without wrapping, as the services check ranges.
  static uint32_t linear(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset;
  }
  // False when the range leaves the 1 MB.
  bool read(uint32_t address, void* buffer, size_t size) const;
  bool write(uint32_t address, const void* buffer, size_t size);

 private:
  uint16_t& field(Reg reg) const;

  cpu8086::Cpu& cpu_;
  cpu8086::Registers& registers_;
};
