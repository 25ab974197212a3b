// FLAGS kept lazily. An arithmetic instruction records its operands and
// result (and what it was); the six arithmetic flags are computed only when
// something reads them: a conditional jump asks for one, PUSHF or an
// interrupt for the whole word. Instructions with flag rules of their own
// (multiply, divide, shifts, decimal adjust) write the word explicitly.
#pragma once

#include <cstdint>

namespace cpu8086 {

enum class FlagSource : uint8_t {
  EXPLICIT,  // all flags are in `word`
  ADD,       // res = a + b (+ carry)
  SUB,       // res = a - b (- borrow); also CMP, NEG
  LOGIC,     // res of AND, OR, XOR, TEST: CF = OF = AF = 0
  INC,       // as ADD with b = 1, CF kept in `carry`
  DEC,       // as SUB with b = 1, CF kept in `carry`
  SHIFT,     // res of SHL, SHR, SAR: CF in `carry`, OF in b, AF = 0
};

struct LazyFlags {
  uint16_t word = 0xF002;  // TF, IF, DF and the fixed bits always; the rest when EXPLICIT
  uint8_t kind = 0;        // FlagSource * 2 + 1 for a word result
  bool carry = false;
  uint32_t a = 0, b = 0, res = 0;
};

constexpr uint16_t ARITHMETIC_FLAGS = 0x08D5;  // OF SF ZF AF PF CF
constexpr uint16_t FIXED_FLAGS = 0xF002;       // read as 1 on the 8086
constexpr uint16_t STORED_FLAGS = 0x0FD5;      // the bits that hold state

inline bool parity_even(uint8_t v) {
  v ^= v >> 4;
  v ^= v >> 2;
  v ^= v >> 1;
  return !(v & 1);
}

inline FlagSource source(const LazyFlags& f) { return static_cast<FlagSource>(f.kind >> 1); }
inline bool wide(const LazyFlags& f) { return f.kind & 1; }
inline uint32_t sign_bit(const LazyFlags& f) { return wide(f) ? 0x8000 : 0x80; }

inline bool carry_flag(const LazyFlags& f) {
  switch (source(f)) {
    case FlagSource::EXPLICIT: return f.word & 0x0001;
    case FlagSource::LOGIC: return false;
    case FlagSource::INC:
    case FlagSource::DEC:
    case FlagSource::SHIFT: return f.carry;
    default: return (f.res >> (wide(f) ? 16 : 8)) & 1;
  }
}

inline bool zero_flag(const LazyFlags& f) {
  if (f.kind == 0) return f.word & 0x0040;
  return (f.res & (wide(f) ? 0xFFFF : 0xFF)) == 0;
}

inline bool sign_flag(const LazyFlags& f) {
  if (f.kind == 0) return f.word & 0x0080;
  return f.res & sign_bit(f);
}

inline bool parity_flag(const LazyFlags& f) {
  if (f.kind == 0) return f.word & 0x0004;
  return parity_even(static_cast<uint8_t>(f.res));
}

inline bool overflow_flag(const LazyFlags& f) {
  switch (source(f)) {
    case FlagSource::EXPLICIT: return f.word & 0x0800;
    case FlagSource::ADD:
    case FlagSource::INC: return (f.a ^ f.res) & (f.b ^ f.res) & sign_bit(f);
    case FlagSource::SUB:
    case FlagSource::DEC: return (f.a ^ f.b) & (f.a ^ f.res) & sign_bit(f);
    case FlagSource::SHIFT: return f.b;
    default: return false;
  }
}

inline bool auxiliary_flag(const LazyFlags& f) {
  switch (source(f)) {
    case FlagSource::EXPLICIT: return f.word & 0x0010;
    case FlagSource::LOGIC:
    case FlagSource::SHIFT: return false;
    default: return (f.a ^ f.b ^ f.res) & 0x10;
  }
}

// The whole FLAGS word as PUSHF would store it.
inline uint16_t flags_word(const LazyFlags& f) {
  if (f.kind == 0) return f.word;
  uint16_t w = f.word & ~ARITHMETIC_FLAGS;
  if (carry_flag(f)) w |= 0x0001;
  if (parity_flag(f)) w |= 0x0004;
  if (auxiliary_flag(f)) w |= 0x0010;
  if (zero_flag(f)) w |= 0x0040;
  if (sign_flag(f)) w |= 0x0080;
  if (overflow_flag(f)) w |= 0x0800;
  return w;
}

inline void set_flags_word(LazyFlags& f, uint16_t w) {
  f.word = static_cast<uint16_t>((w & STORED_FLAGS) | FIXED_FLAGS);
  f.kind = 0;
}

// Brings every flag into `word`, so that single bits can be changed.
inline void make_explicit(LazyFlags& f) { set_flags_word(f, flags_word(f)); }

inline void set_flag(LazyFlags& f, uint16_t bit, bool on) {
  make_explicit(f);
  f.word = static_cast<uint16_t>(on ? f.word | bit : f.word & ~bit);
}

template <bool W>
inline void record(LazyFlags& f, FlagSource source, uint32_t a, uint32_t b, uint32_t res) {
  f.kind = static_cast<uint8_t>(static_cast<unsigned>(source) * 2 + W);
  f.res = res;
  if (source == FlagSource::LOGIC) return;  // a and b do not matter
  f.a = a;
  f.b = b;
}

template <bool W>
inline void record_shift(LazyFlags& f, uint32_t res, bool carry, bool overflow) {
  f.kind = static_cast<uint8_t>(static_cast<unsigned>(FlagSource::SHIFT) * 2 + W);
  f.res = res;
  f.carry = carry;
  f.b = overflow;
}

// SF, ZF and PF of `res`, written into the explicit word with the others kept.
template <bool W>
inline void set_result_flags(LazyFlags& f, uint32_t res) {
  make_explicit(f);
  uint16_t w = f.word & ~0x00C4;
  uint32_t mask = W ? 0xFFFF : 0xFF;
  if ((res & mask) == 0) w |= 0x0040;
  if (res & (W ? 0x8000 : 0x80)) w |= 0x0080;
  if (parity_even(static_cast<uint8_t>(res))) w |= 0x0004;
  f.word = w;
}

}  // namespace cpu8086
