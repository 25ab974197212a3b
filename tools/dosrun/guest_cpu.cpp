#include "dosrun/guest_cpu.h"

namespace {
constexpr uint32_t CARRY_FLAG = 0x0001;
}

uint16_t GuestCpu::get(int reg) const {
  uint16_t value = 0;
  uc_reg_read(uc_, reg, &value);
  return value;
}

void GuestCpu::set(int reg, uint16_t value) { uc_reg_write(uc_, reg, &value); }

void GuestCpu::set_carry(bool carry) {
  uint32_t flags = 0;
  uc_reg_read(uc_, UC_X86_REG_EFLAGS, &flags);
  flags = carry ? (flags | CARRY_FLAG) : (flags & ~CARRY_FLAG);
  uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags);
}

bool GuestCpu::read(uint32_t address, void* buffer, size_t size) const {
  if (address > MEMORY_SIZE || size > MEMORY_SIZE - address) return false;
  return size == 0 || uc_mem_read(uc_, address, buffer, size) == UC_ERR_OK;
}

bool GuestCpu::write(uint32_t address, const void* buffer, size_t size) {
  if (address > MEMORY_SIZE || size > MEMORY_SIZE - address) return false;
  return size == 0 || uc_mem_write(uc_, address, buffer, size) == UC_ERR_OK;
}
