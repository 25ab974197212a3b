/*
 * Gives the DOS services access to the caller's register copy and to the CPU's memory, refusing
 * ranges that leave it.
 */
#include "dosrun/guest_cpu.h"

uint16_t& GuestCpu::field(Reg reg) const {
  switch (reg) {
    case AX: return registers_.ax;
    case BX: return registers_.bx;
    case CX: return registers_.cx;
    case DX: return registers_.dx;
    case DS: return registers_.ds;
  }
  return registers_.ax;
}

void GuestCpu::set_carry(bool carry) {
  if (carry) registers_.flags |= cpu8086::CARRY;
  else registers_.flags &= static_cast<uint16_t>(~cpu8086::CARRY);
}

bool GuestCpu::read(uint32_t address, void* buffer, size_t size) const {
  // Subtracting from the memory size avoids the overflow that address + size could have. An empty
  // range exactly at the end passes.
  if (address > MEMORY_SIZE || size > MEMORY_SIZE - address) return false;
  cpu_.load(address, buffer, size);
  return true;
}

bool GuestCpu::write(uint32_t address, const void* buffer, size_t size) {
  if (address > MEMORY_SIZE || size > MEMORY_SIZE - address) return false;
  cpu_.store(address, buffer, size);
  return true;
}
