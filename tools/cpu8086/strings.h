// Operations of the string instructions. The source is seg:SI (DS unless
// overridden), the destination ES:DI; both step by the operand size, down
// when DF is set, wrapping at 64 KB. With a repeat prefix the whole repetition
// is one instruction: it runs while CX is not zero (and, for CMPS and SCAS,
// while ZF matches the prefix: F3 repeats while equal, F2 while not). MOVS and
// STOS store, and may end their block (see operation.h).
#pragma once

#include "cpu8086/operation.h"

namespace cpu8086::strings {

template <bool W>
inline uint16_t step(const State& s) {
  constexpr uint16_t size = W ? 2 : 1;
  return s.flags.word & DIRECTION ? static_cast<uint16_t>(-size) : size;
}

template <bool W>
inline uint16_t read_at(const State& s, uint8_t seg, uint16_t off) {
  if constexpr (W) return read16(s, seg, off);
  else return read8(s, seg, off);
}

template <bool W>
inline void write_at(State& s, uint8_t seg, uint16_t off, uint16_t v) {
  if constexpr (W) write16(s, seg, off, v);
  else write8(s, seg, off, static_cast<uint8_t>(v));
}

// Runs `once` as the prefix asks; `once` returns false to end a repetition
// early (CMPS, SCAS).
template <typename Once>
inline void repeat(State& s, const Op& op, Once once) {
  if (!op.rep) {
    once();
    return;
  }
  while (s.r[CX] != 0) {
    bool more = once();
    --s.r[CX];
    if (!more) break;
  }
}

template <bool W>
inline bool zero_continues(const State& s, const Op& op) {
  return zero_flag(s.flags) == (op.rep == 0xF3);
}

template <bool W>
struct Movs {
  static constexpr Leaves leaves = Leaves::MAYBE;
  static void run(State& s, const Op& op) {
    repeat(s, op, [&] {
      write_at<W>(s, ES, s.r[DI], read_at<W>(s, op.seg, s.r[SI]));
      s.r[SI] += step<W>(s);
      s.r[DI] += step<W>(s);
      return true;
    });
  }
};

template <bool W>
struct Cmps {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    repeat(s, op, [&] {
      uint32_t a = read_at<W>(s, op.seg, s.r[SI]), b = read_at<W>(s, ES, s.r[DI]);
      record<W>(s.flags, FlagSource::SUB, a, b, a - b);
      s.r[SI] += step<W>(s);
      s.r[DI] += step<W>(s);
      return zero_continues<W>(s, op);
    });
  }
};

template <bool W>
struct Stos {
  static constexpr Leaves leaves = Leaves::MAYBE;
  static void run(State& s, const Op& op) {
    repeat(s, op, [&] {
      write_at<W>(s, ES, s.r[DI], read_reg<W>(s, AX));
      s.r[DI] += step<W>(s);
      return true;
    });
  }
};

template <bool W>
struct Lods {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    repeat(s, op, [&] {
      write_reg<W>(s, AX, read_at<W>(s, op.seg, s.r[SI]));
      s.r[SI] += step<W>(s);
      return true;
    });
  }
};

template <bool W>
struct Scas {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    repeat(s, op, [&] {
      uint32_t a = read_reg<W>(s, AX), b = read_at<W>(s, ES, s.r[DI]);
      record<W>(s.flags, FlagSource::SUB, a, b, a - b);
      s.r[DI] += step<W>(s);
      return zero_continues<W>(s, op);
    });
  }
};

}  // namespace cpu8086::strings
