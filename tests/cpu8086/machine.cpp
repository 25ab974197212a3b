// The core tests' harness (see machine.h).
#include "machine.h"

namespace cpu8086_test {

cpu8086::Registers initial_registers() {
  cpu8086::Registers r;
  r.cs = CODE;
  r.ip = START;
  r.ds = DATA;
  r.es = EXTRA;
  r.ss = STACK;
  // The first push lands at STACK:00FEh, so a test can find its stack words at known offsets.
  r.sp = 0x0100;
  return r;
}

void load(cpu8086::Cpu& cpu, const std::vector<uint8_t>& code) {
  cpu.store(cpu8086::linear(CODE, START), code.data(), code.size());
  cpu.set_registers(initial_registers());
}

void poke(cpu8086::Cpu& cpu, uint32_t address, std::initializer_list<uint8_t> bytes) {
  // Storing byte by byte lets the address wrap at the end of memory between bytes.
  for (uint8_t b : bytes) {
    cpu.store(address, &b, 1);
    address = (address + 1) & cpu8086::ADDRESS_MASK;
  }
}

uint16_t peek_word(const cpu8086::Cpu& cpu, uint32_t address) {
  // Low byte first: 34h followed by 12h gives 1234h.
  return static_cast<uint16_t>(cpu.peek(address) | cpu.peek(address + 1) << 8);
}

}  // namespace cpu8086_test
