/*
 * Turns the bytes at a stopped instruction into a short name for a message. Both entry points skip
 * the prefixes, copy the next few bytes from the CPU's memory and match the opcode; where one
 * opcode covers several operations, the reg field of the second byte decides. Nothing is executed
 * or changed, and unmatched bytes fall back to unknown().
 */
#include "dosrun/instruction_names.h"

#include <array>

#include "dosrun/hex_text.h"

namespace {

// The core gives up on a run of more prefixes than this; an instruction has
// at most 6 bytes beyond them.
constexpr unsigned MAX_INSTRUCTION_BYTES = 15 + 6;

std::string hex_byte(uint8_t value) { return hex(value, 2) + "h"; }

// The instruction's bytes from its opcode on.
struct InstructionBytes {
  std::array<uint8_t, 3> bytes{};
  uint8_t opcode() const { return bytes[0]; }
  uint8_t operand() const { return bytes[1]; }
  // Bits 3 to 5 of the second byte: F1h is 11 110 001 in binary, which gives 6.
  unsigned modrm_reg() const { return (bytes[1] >> 3) & 7; }
};

InstructionBytes past_prefixes(const cpu8086::Cpu& cpu, uint16_t cs, uint16_t ip) {
  // The bound ends the scan in memory filled with prefix bytes. `ip` has 16 bits and so wraps
  // within the segment, as does the sum below.
  for (unsigned n = 0; n < MAX_INSTRUCTION_BYTES && cpu8086::is_prefix(cpu.peek(cpu8086::linear(cs, ip))); ++n) ++ip;
  InstructionBytes found;
  for (unsigned i = 0; i < found.bytes.size(); ++i)
    found.bytes[i] = cpu.peek(cpu8086::linear(cs, static_cast<uint16_t>(ip + i)));
  return found;
}

std::string unknown(const InstructionBytes& instruction) { return "the instruction " + hex_byte(instruction.opcode()); }

}  // namespace

std::string port_instruction(const cpu8086::Cpu& cpu, uint16_t cs, uint16_t ip) {
  InstructionBytes instruction = past_prefixes(cpu, cs, ip);
  // Meaningful for E4h to E7h alone, whose port number follows the opcode; the other forms take
  // the port from DX.
  std::string fixed = hex_byte(instruction.operand());
  switch (instruction.opcode()) {
    case 0xE4: return "in al, " + fixed;
    case 0xE5: return "in ax, " + fixed;
    case 0xE6: return "out " + fixed + ", al";
    case 0xE7: return "out " + fixed + ", ax";
    case 0xEC: return "in al, dx";
    case 0xED: return "in ax, dx";
    case 0xEE: return "out dx, al";
    case 0xEF: return "out dx, ax";
    default: return unknown(instruction);
  }
}

std::string pushing_instruction(const cpu8086::Cpu& cpu, uint16_t cs, uint16_t ip) {
  static const char* const WORD_REGISTERS[8] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
  static const char* const SEGMENT_REGISTERS[4] = {"es", "cs", "ss", "ds"};
  InstructionBytes instruction = past_prefixes(cpu, cs, ip);
  uint8_t opcode = instruction.opcode();
  // The low three bits number the register: 55h gives 5, "bp".
  if (opcode >= 0x50 && opcode <= 0x57) return std::string("push ") + WORD_REGISTERS[opcode & 7];
  // The mask leaves out bits 3 and 4, which number the segment register, so 06h, 0Eh, 16h and 1Eh
  // match; 1Eh gives 3, "ds".
  if ((opcode & 0xE7) == 0x06) return std::string("push ") + SEGMENT_REGISTERS[(opcode >> 3) & 3];
  switch (opcode) {
    case 0x9C: return "pushf";
    case 0xE8: return "call";
    case 0x9A: return "call far";
    case 0xCC: return "int3";
    case 0xCD: return "int " + hex_byte(instruction.operand());
    case 0xCE: return "into";
    // Pushes nothing by itself, but a zero divisor raises interrupt 0, which pushes flags and
    // return address; the same holds for div and idiv.
    case 0xD4: return "aam";
    case 0xF6:
    case 0xF7:
      if (instruction.modrm_reg() == 6) return "div";
      if (instruction.modrm_reg() == 7) return "idiv";
      // The other operations under F6h and F7h do not push, so they are named by their opcode
      // byte.
      break;
    case 0xFF:
      if (instruction.modrm_reg() == 2) return "call";
      if (instruction.modrm_reg() == 3) return "call far";
      if (instruction.modrm_reg() == 6) return "push word [mem]";
      break;
    default: break;
  }
  return unknown(instruction);
}
