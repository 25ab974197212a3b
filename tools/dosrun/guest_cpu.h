// The emulated CPU as the DOS services see it: 16-bit registers, the carry
// flag, and the 1 MB of memory addressed by segment and offset.
#pragma once

#include <unicorn/unicorn.h>

#include <cstddef>
#include <cstdint>

class GuestCpu {
 public:
  static constexpr uint32_t MEMORY_SIZE = 0x100000;

  explicit GuestCpu(uc_engine* uc) : uc_(uc) {}

  // `reg` is a Unicorn x86 register id of a 16-bit register.
  uint16_t get(int reg) const;
  void set(int reg, uint16_t value);
  uint8_t get_low(int reg) const { return static_cast<uint8_t>(get(reg) & 0xFF); }
  uint8_t get_high(int reg) const { return static_cast<uint8_t>(get(reg) >> 8); }
  void set_low(int reg, uint8_t value) { set(reg, static_cast<uint16_t>((get(reg) & 0xFF00) | value)); }
  void set_carry(bool carry);

  static uint32_t linear(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset;
  }
  // False when the range leaves the 1 MB.
  bool read(uint32_t address, void* buffer, size_t size) const;
  bool write(uint32_t address, const void* buffer, size_t size);

 private:
  uc_engine* uc_;
};
