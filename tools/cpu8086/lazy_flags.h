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
  ADD,       // res = a + b (+ carry); also INC with its carry kept in `carry`
  SUB,       // res = a - b (- borrow); also DEC, CMP, NEG
  LOGIC,     // res of AND, OR, XOR, TEST: CF = OF = AF = 0
};

struct LazyFlags {
  uint16_t word = 0xF002;  // TF, IF, DF and the fixed bits always; the rest when EXPLICIT
  FlagSource source = FlagSource::EXPLICIT;
  bool keep_carry = false;  // INC/DEC: CF is `carry`, not the result's
  bool carry = false;
  uint16_t sign = 0x80;     // the result's top bit: 0x80 or 0x8000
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

inline uint32_t width_mask(const LazyFlags& f) { return f.sign * 2u - 1; }

inline bool carry_flag(const LazyFlags& f) {
  switch (f.source) {
    case FlagSource::EXPLICIT: return f.word & 0x0001;
    case FlagSource::LOGIC: return false;
    default: return f.keep_carry ? f.carry : (f.res >> (f.sign == 0x80 ? 8 : 16)) & 1;
  }
}

inline bool zero_flag(const LazyFlags& f) {
  if (f.source == FlagSource::EXPLICIT) return f.word & 0x0040;
  return (f.res & width_mask(f)) == 0;
}

inline bool sign_flag(const LazyFlags& f) {
  if (f.source == FlagSource::EXPLICIT) return f.word & 0x0080;
  return f.res & f.sign;
}

inline bool parity_flag(const LazyFlags& f) {
  if (f.source == FlagSource::EXPLICIT) return f.word & 0x0004;
  return parity_even(static_cast<uint8_t>(f.res));
}

inline bool overflow_flag(const LazyFlags& f) {
  switch (f.source) {
    case FlagSource::EXPLICIT: return f.word & 0x0800;
    case FlagSource::ADD: return (f.a ^ f.res) & (f.b ^ f.res) & f.sign;
    case FlagSource::SUB: return (f.a ^ f.b) & (f.a ^ f.res) & f.sign;
    default: return false;
  }
}

inline bool auxiliary_flag(const LazyFlags& f) {
  switch (f.source) {
    case FlagSource::EXPLICIT: return f.word & 0x0010;
    case FlagSource::LOGIC: return false;
    default: return (f.a ^ f.b ^ f.res) & 0x10;
  }
}

// The whole FLAGS word as PUSHF would store it.
inline uint16_t flags_word(const LazyFlags& f) {
  if (f.source == FlagSource::EXPLICIT) return f.word;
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
  f.source = FlagSource::EXPLICIT;
}

// Brings every flag into `word`, so that single bits can be changed.
inline void make_explicit(LazyFlags& f) { set_flags_word(f, flags_word(f)); }

inline void set_flag(LazyFlags& f, uint16_t bit, bool on) {
  make_explicit(f);
  f.word = static_cast<uint16_t>(on ? f.word | bit : f.word & ~bit);
}

template <bool W>
inline void record(LazyFlags& f, FlagSource source, uint32_t a, uint32_t b, uint32_t res) {
  f.source = source;
  f.keep_carry = false;
  f.sign = W ? 0x8000 : 0x80;
  f.a = a;
  f.b = b;
  f.res = res;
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
