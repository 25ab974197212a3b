// The core tests' harness (see machine.h).
#include "machine.h"

namespace cpu8086_test {

// A loop over a seven-word array at DS:0 that counts the elements above 3
// into the local [bp-4] (SS:BP the frame; the locals start at 0), in the
// forms the compiler writes: a byte constant stored to a local, comparisons of AX with BX loaded as a byte (jae, jbe),
// the comparison's result tested (jnz / jmp), an element's offset from the
// index, and the index counted up.
const std::vector<uint8_t> COMPILED_IDIOMS = {
    0xB0, 0x00, 0x30, 0xE4, 0x36, 0x89, 0x46, 0xFE,  // mov al, 0 / xor ah, ah / mov [ss:bp-2], ax
    0x90, 0xB3, 0x07, 0x30, 0xFF, 0x36, 0x8B, 0x46,  // top: nop / mov bl, 7 / xor bh, bh / mov ax, [ss:bp-2]
    0xFE, 0x30, 0xC9, 0x39, 0xD8, 0x73, 0x02,        //   xor cl, cl / cmp ax, bx / jae after
    0xB1, 0x01,                                      //   mov cl, 1
    0x88, 0xC8, 0x08, 0xC0, 0x75, 0x02, 0xEB, 0x2E,  // after: mov al, cl / or al, al / jnz body / jmp out
    0x90, 0x36, 0x8B, 0x5E, 0xFE, 0x89, 0xDE,        // body: nop / mov bx, [ss:bp-2] / mov si, bx
    0xD1, 0xE6, 0x89, 0xF7,                          //   shl si, 1 / mov di, si
    0xB3, 0x03, 0x30, 0xFF, 0x3E, 0x8B, 0x05,        //   mov bl, 3 / xor bh, bh / mov ax, [ds:di]
    0x30, 0xC9, 0x39, 0xD8, 0x76, 0x02,              //   xor cl, cl / cmp ax, bx / jbe small
    0xB1, 0x01,                                      //   mov cl, 1
    0x88, 0xC8, 0x30, 0xE4, 0x36, 0x01, 0x46, 0xFC,  // small: mov al, cl / xor ah, ah / add [ss:bp-4], ax
    0x90, 0x36, 0x8B, 0x46, 0xFE, 0x40,              //   nop / mov ax, [ss:bp-2] / inc ax
    0x36, 0x89, 0x46, 0xFE, 0xEB, 0xB9,              //   mov [ss:bp-2], ax / jmp top
    0xF4,                                            // out: hlt
};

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
