// What both recompilers (recompiler.cpp for x86-64 hosts, recompiler_wasm.cpp
// for the WebAssembly build) share about the code they make: where State's
// fields lie, which ops' flags a later op reads, and the two helpers their
// code calls for the lazy flags (a conditional jump's test, and INC/DEC's
// carry brought into the record).
#pragma once

#include <cstdint>
#include <vector>

#include "cpu8086/arithmetic.h"
#include "cpu8086/control.h"
#include "cpu8086/state.h"

namespace cpu8086::translation {

// Entries before a block is translated, unless the environment says.
constexpr uint32_t DEFAULT_THRESHOLD = 16;

// Where the fields translated code reads and writes lie in State.
struct Layout {
  int32_t r = 0, sr = 0, ip = 0, word = 0, kind = 0, carry = 0, a = 0, b = 0, res = 0, leave = 0, uncount = 0,
          stopped = 0, stop_requested = 0, mem = 0;

  Layout() = default;
  explicit Layout(const State& s) {
    auto at = [&](const void* field) {
      return static_cast<int32_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&s));
    };
    r = at(s.r), sr = at(s.sr), ip = at(&s.ip);
    word = at(&s.flags.word), kind = at(&s.flags.kind), carry = at(&s.flags.carry);
    a = at(&s.flags.a), b = at(&s.flags.b), res = at(&s.flags.res);
    leave = at(&s.leave), uncount = at(&s.uncount), stopped = at(&s.stopped);
    stop_requested = at(&s.stop_requested);
    mem = at(s.mem);
  }
};

// Byte register n's offset from r: AL CL DL BL in the low bytes of AX..BX,
// AH CH DH BH in their high bytes.
inline int32_t reg8_offset(unsigned n) { return static_cast<int32_t>(((n & 3) << 1) | ((n >> 2) & 1)); }

// Whether the condition of Jcc `cc` holds for the lazy flags.
inline bool jump_taken(State* s, uint32_t cc) {
  const LazyFlags& f = s->flags;
  switch (cc) {
    case 0: return control::condition<0>(f);
    case 1: return control::condition<1>(f);
    case 2: return control::condition<2>(f);
    case 3: return control::condition<3>(f);
    case 4: return control::condition<4>(f);
    case 5: return control::condition<5>(f);
    case 6: return control::condition<6>(f);
    case 7: return control::condition<7>(f);
    case 8: return control::condition<8>(f);
    case 9: return control::condition<9>(f);
    case 10: return control::condition<10>(f);
    case 11: return control::condition<11>(f);
    case 12: return control::condition<12>(f);
    case 13: return control::condition<13>(f);
    case 14: return control::condition<14>(f);
    default: return control::condition<15>(f);
  }
}

// INC and DEC keep CF: it is brought into the lazy record's own carry.
inline void keep_carry(State* s) { s->flags.carry = carry_flag(s->flags); }

// An inlined ALU op, TEST or shift by 1: all six flags from its operands
// alone, recorded before it may store.
inline bool writes_all_flags(const Op& op) {
  uint8_t code = op.opcode;
  if (code < 0x40 && (code & 7) < 6) return (code >> 3) != ALU_ADC && (code >> 3) != ALU_SBB;
  switch (code) {
    case 0x80: case 0x81: case 0x82: case 0x83: return op.reg != ALU_ADC && op.reg != ALU_SBB;
    case 0x84: case 0x85: case 0xA8: case 0xA9: return true;
    case 0xF6: case 0xF7: return op.reg < 2;
    case 0xD0: case 0xD1: return op.reg == 4 || op.reg == 5 || op.reg == 7;
    default: return false;
  }
}

// An inlined op that neither reads the flags nor may leave the block.
inline bool keeps_flags(const Op& op) {
  uint8_t code = op.opcode;
  bool m = op.ea != EA_REGISTER;
  switch (code) {
    case 0x8A: case 0x8B: case 0xA0: case 0xA1: case 0x8D: case 0x90: return true;
    case 0x88: case 0x89: case 0xC6: case 0xC7: return !m;  // a store may leave
    case 0xC4: case 0xC5: return m;
    default: return (code >= 0xB0 && code <= 0xBF) || (code >= 0x58 && code <= 0x5F);
  }
}

// Per op of the n from `ops`: whether the flags it leaves are read before an
// op after it in the block writes them all: by a jump, an op that may leave
// the block, the block's end, or any op run by its handler.
inline std::vector<bool> live_flags(const Op* ops, uint32_t n) {
  std::vector<bool> live(n, true);
  bool needed = true;
  for (uint32_t i = n; i-- > 0;) {
    live[i] = needed;
    if (writes_all_flags(ops[i])) needed = false;
    else if (!keeps_flags(ops[i])) needed = true;
  }
  return live;
}

}  // namespace cpu8086::translation
