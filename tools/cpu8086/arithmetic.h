// Operations of the arithmetic and logic instructions: the eight ALU
// operations, TEST, INC/DEC, NOT/NEG, multiply and divide, shifts and
// rotates by 1 or by the whole of CL, and the decimal adjustments, each with
// the 8086's flags. ALU results leave their flags lazy; the others write
// them explicitly. Each operation declares what it may do to its block (see
// operation.h).
#pragma once

#include "cpu8086/operation.h"

namespace cpu8086 {

enum AluOp : uint8_t { ALU_ADD, ALU_OR, ALU_ADC, ALU_SBB, ALU_AND, ALU_SUB, ALU_XOR, ALU_CMP };

namespace arithmetic {

template <bool W>
constexpr uint32_t MASK = W ? 0xFFFF : 0xFF;
template <bool W>
constexpr uint32_t SIGN = W ? 0x8000 : 0x80;

template <unsigned OP, bool W>
inline uint16_t alu(State& s, uint32_t a, uint32_t b) {
  LazyFlags& f = s.flags;
  uint32_t res;
  switch (OP) {
    case ALU_ADD: res = a + b; record<W>(f, FlagSource::ADD, a, b, res); break;
    case ALU_ADC: res = a + b + carry_flag(f); record<W>(f, FlagSource::ADD, a, b, res); break;
    case ALU_SUB:
    case ALU_CMP: res = a - b; record<W>(f, FlagSource::SUB, a, b, res); break;
    case ALU_SBB: res = a - b - carry_flag(f); record<W>(f, FlagSource::SUB, a, b, res); break;
    case ALU_OR: res = a | b; record<W>(f, FlagSource::LOGIC, a, b, res); break;
    case ALU_AND: res = a & b; record<W>(f, FlagSource::LOGIC, a, b, res); break;
    default: res = a ^ b; record<W>(f, FlagSource::LOGIC, a, b, res); break;
  }
  return static_cast<uint16_t>(res & MASK<W>);
}

// r/m op= reg; CMP stores nothing.
template <unsigned OP, bool W, bool M>
struct AluRmReg {
  static constexpr Leaves leaves = stores_if(M && OP != ALU_CMP);
  static void run(State& s, const Op& op) {
    uint16_t off = rm_offset<M>(s, op);
    uint16_t res = alu<OP, W>(s, read_rm<W, M>(s, op, off), read_reg<W>(s, op.reg));
    if (OP != ALU_CMP) write_rm<W, M>(s, op, off, res);
  }
};

// reg op= r/m
template <unsigned OP, bool W, bool M>
struct AluRegRm {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    uint16_t res = alu<OP, W>(s, read_reg<W>(s, op.reg), read_rm<W, M>(s, op, rm_offset<M>(s, op)));
    if (OP != ALU_CMP) write_reg<W>(s, op.reg, res);
  }
};

template <unsigned OP, bool W>
struct AluAccImm {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    uint16_t res = alu<OP, W>(s, read_reg<W>(s, AX), op.imm & MASK<W>);
    if (OP != ALU_CMP) write_reg<W>(s, AX, res);
  }
};

// r/m op= imm, the immediate already sign-extended.
template <unsigned OP, bool W, bool M>
struct AluRmImm {
  static constexpr Leaves leaves = stores_if(M && OP != ALU_CMP);
  static void run(State& s, const Op& op) {
    uint16_t off = rm_offset<M>(s, op);
    uint16_t res = alu<OP, W>(s, read_rm<W, M>(s, op, off), op.imm & MASK<W>);
    if (OP != ALU_CMP) write_rm<W, M>(s, op, off, res);
  }
};

template <bool W, bool M>
struct TestRmReg {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    alu<ALU_AND, W>(s, read_rm<W, M>(s, op, rm_offset<M>(s, op)), read_reg<W>(s, op.reg));
  }
};

template <bool W>
struct TestAccImm {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) { alu<ALU_AND, W>(s, read_reg<W>(s, AX), op.imm & MASK<W>); }
};

template <bool W, bool M>
struct TestRmImm {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    alu<ALU_AND, W>(s, read_rm<W, M>(s, op, rm_offset<M>(s, op)), op.imm & MASK<W>);
  }
};

// INC and DEC keep CF.
template <bool W, bool UP>
inline uint16_t step_by_one(State& s, uint32_t a) {
  bool carry = carry_flag(s.flags);
  uint32_t res = UP ? a + 1 : a - 1;
  record<W>(s.flags, UP ? FlagSource::INC : FlagSource::DEC, a, 1, res);
  s.flags.carry = carry;
  return static_cast<uint16_t>(res & MASK<W>);
}

template <bool UP>
struct StepReg {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) { s.r[op.reg] = step_by_one<true, UP>(s, s.r[op.reg]); }
};

template <bool UP, bool W, bool M>
struct StepRm {
  static constexpr Leaves leaves = stores_if(M);
  static void run(State& s, const Op& op) {
    uint16_t off = rm_offset<M>(s, op);
    write_rm<W, M>(s, op, off, step_by_one<W, UP>(s, read_rm<W, M>(s, op, off)));
  }
};
template <bool W, bool M> using IncRm = StepRm<true, W, M>;
template <bool W, bool M> using DecRm = StepRm<false, W, M>;

template <bool W, bool M>
struct NotRm {
  static constexpr Leaves leaves = stores_if(M);
  static void run(State& s, const Op& op) {
    uint16_t off = rm_offset<M>(s, op);
    write_rm<W, M>(s, op, off, static_cast<uint16_t>(~read_rm<W, M>(s, op, off)));
  }
};

template <bool W, bool M>
struct NegRm {
  static constexpr Leaves leaves = stores_if(M);
  static void run(State& s, const Op& op) {
    uint16_t off = rm_offset<M>(s, op);
    write_rm<W, M>(s, op, off, alu<ALU_SUB, W>(s, 0, read_rm<W, M>(s, op, off)));
  }
};

// ---- multiply and divide ----

inline void set_carry_overflow(State& s, bool on) {
  make_explicit(s.flags);
  uint16_t w = s.flags.word & ~0x0801;
  s.flags.word = on ? w | 0x0801 : w;
}

// A product's store: a word's in DX:AX, a byte's in AX, the flags set on
// its high half, CF and OF on whether that half is `significant`.
inline void store_word_product(State& s, uint32_t product, bool significant) {
  s.r[AX] = static_cast<uint16_t>(product);
  s.r[DX] = static_cast<uint16_t>(product >> 16);
  set_result_flags<true>(s.flags, s.r[DX]);
  set_carry_overflow(s, significant);
}

inline void store_byte_product(State& s, uint16_t product, bool significant) {
  s.r[AX] = product;
  set_result_flags<false>(s.flags, product >> 8);
  set_carry_overflow(s, significant);
}

// A REP prefix on MUL, IMUL and IDIV makes the 8086 negate the result.
inline bool negated(const Op& op) { return op.rep != 0; }

template <bool W, bool M>
struct MulRm {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    uint32_t src = read_rm<W, M>(s, op, rm_offset<M>(s, op));
    if constexpr (W) {
      uint32_t product = static_cast<uint32_t>(s.r[AX]) * src;
      if (negated(op)) product = 0u - product;
      store_word_product(s, product, (product >> 16) != 0);
    } else {
      uint32_t product = static_cast<uint32_t>(reg8(s, 0)) * src;
      if (negated(op)) product = 0u - product;
      uint16_t ax = static_cast<uint16_t>(product);
      store_byte_product(s, ax, (ax >> 8) != 0);
    }
  }
};

template <bool W, bool M>
struct ImulRm {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    uint16_t src = read_rm<W, M>(s, op, rm_offset<M>(s, op));
    if constexpr (W) {
      int32_t product = static_cast<int16_t>(s.r[AX]) * static_cast<int16_t>(src);
      if (negated(op)) product = -product;
      store_word_product(s, static_cast<uint32_t>(product), product != static_cast<int16_t>(product));
    } else {
      int32_t product = static_cast<int8_t>(reg8(s, 0)) * static_cast<int8_t>(src);
      if (negated(op)) product = -product;
      uint16_t ax = static_cast<uint16_t>(product);
      store_byte_product(s, ax, static_cast<int16_t>(ax) != static_cast<int8_t>(ax));
    }
  }
};

// A divide error leaves the flags of the subtraction that found it: for the
// check before the loop, the dividend's upper half less the divisor; for
// IDIV's quotient found too large after the loop, the last step's partial
// remainder less the divisor, with CF clear.
template <bool W>
inline void divide_error(State& s, const Op& op, uint32_t a, uint32_t b, bool clear_carry) {
  if (interrupt_would_wrap(s, op, 0)) return;  // before the flags change
  record<W>(s.flags, FlagSource::SUB, a, b, a - b);
  if (clear_carry) set_flag(s.flags, CARRY, false);
  raise_interrupt(s, op, 0);
}

template <bool W, bool M>
struct DivRm {
  static constexpr Leaves leaves = Leaves::MAYBE;  // the divide error
  static void run(State& s, const Op& op) {
    uint32_t divisor = read_rm<W, M>(s, op, rm_offset<M>(s, op));
    uint32_t high = W ? s.r[DX] : reg8(s, 4);
    if (high >= divisor) return divide_error<W>(s, op, high, divisor, false);
    uint32_t dividend = W ? high << 16 | s.r[AX] : s.r[AX];
    uint32_t quotient = dividend / divisor, remainder = dividend % divisor;
    if constexpr (W) {
      s.r[AX] = static_cast<uint16_t>(quotient);
      s.r[DX] = static_cast<uint16_t>(remainder);
    } else {
      s.r[AX] = static_cast<uint16_t>(remainder << 8 | quotient);
    }
  }
};

// Divides magnitudes, as the 8086 does, and applies the signs afterwards.
template <bool W, bool M>
struct IdivRm {
  static constexpr Leaves leaves = Leaves::MAYBE;  // the divide error
  static void run(State& s, const Op& op) {
    constexpr unsigned BITS = W ? 16 : 8;
    uint32_t raw_divisor = read_rm<W, M>(s, op, rm_offset<M>(s, op));
    uint64_t dividend = W ? static_cast<uint32_t>(s.r[DX]) << 16 | s.r[AX] : s.r[AX];
    bool negative_dividend = dividend >> (2 * BITS - 1);
    bool negative_divisor = raw_divisor >> (BITS - 1);
    uint64_t magnitude = negative_dividend ? ((uint64_t{1} << 2 * BITS) - dividend) & ((uint64_t{1} << 2 * BITS) - 1)
                                           : dividend;
    uint32_t divisor = negative_divisor ? ((1u << BITS) - raw_divisor) & MASK<W> : raw_divisor;
    uint32_t high = static_cast<uint32_t>(magnitude >> BITS);
    if (high >= divisor) return divide_error<W>(s, op, high, divisor, false);
    uint32_t quotient = static_cast<uint32_t>(magnitude / divisor);
    uint32_t remainder = static_cast<uint32_t>(magnitude % divisor);
    if (quotient > MASK<W> >> 1) {
      uint32_t last_partial = remainder + (quotient & 1 ? divisor : 0);
      return divide_error<W>(s, op, last_partial, divisor, true);
    }
    if (negative_dividend != negative_divisor) quotient = 0u - quotient;
    if (negated(op)) quotient = 0u - quotient;
    if (negative_dividend) remainder = 0u - remainder;
    if constexpr (W) {
      s.r[AX] = static_cast<uint16_t>(quotient);
      s.r[DX] = static_cast<uint16_t>(remainder);
    } else {
      s.r[AX] = static_cast<uint16_t>((remainder & 0xFF) << 8 | (quotient & 0xFF));
    }
  }
};

// ---- shifts and rotates ----

enum ShiftOp { ROL, ROR, RCL, RCR, SHL, SHR, SETMO, SAR };

// Applies the operation `count` times, as the 8086 does; flags as after the
// last step. Rotates change only CF and OF; shifts set SF, ZF, PF from the
// result and clear AF, lazily.
template <unsigned OP, bool W>
uint16_t shift(State& s, uint32_t x, unsigned count) {
  constexpr uint32_t mask = MASK<W>, sign = SIGN<W>;
  constexpr bool rotate = OP < SHL;
  bool cf = rotate ? carry_flag(s.flags) : false, of = false;
  uint32_t before = x;
  for (unsigned i = 0; i < count; ++i) {
    before = x;
    switch (OP) {
      case ROL: cf = x & sign; x = ((x << 1) | cf) & mask; break;
      case ROR: cf = x & 1; x = (x >> 1) | (cf ? sign : 0); break;
      case RCL: { bool out = x & sign; x = ((x << 1) | cf) & mask; cf = out; break; }
      case RCR: { bool out = x & 1; x = (x >> 1) | (cf ? sign : 0); cf = out; break; }
      case SHL: cf = x & sign; x = (x << 1) & mask; break;
      case SHR: cf = x & 1; x >>= 1; break;
      case SETMO: cf = false; x = mask; break;
      default: cf = x & 1; x = (x >> 1) | (x & sign); break;
    }
  }
  switch (OP) {
    case ROL: case RCL: case SHL: of = bool(x & sign) != cf; break;
    case ROR: case RCR: of = bool(x & sign) != bool(x & (sign >> 1)); break;
    case SHR: of = before & sign; break;
    default: of = false; break;
  }
  if constexpr (rotate) {
    make_explicit(s.flags);
    uint16_t w = s.flags.word & ~(CARRY | OVERFLOW);
    s.flags.word = static_cast<uint16_t>(w | (cf ? CARRY : 0) | (of ? OVERFLOW : 0));
  } else {
    record_shift<W>(s.flags, x, cf, of);
  }
  return static_cast<uint16_t>(x);
}

template <unsigned OP, bool W, bool M, bool BY_CL>
struct ShiftRm {
  static constexpr Leaves leaves = stores_if(M);
  static void run(State& s, const Op& op) {
    unsigned count = BY_CL ? s.r[CX] & 0xFF : 1;
    if (count == 0) return;
    uint16_t off = rm_offset<M>(s, op);
    write_rm<W, M>(s, op, off, shift<OP, W>(s, read_rm<W, M>(s, op, off), count));
  }
};

template <unsigned OP, bool W, bool M>
using ShiftBy1 = ShiftRm<OP, W, M, false>;
template <unsigned OP, bool W, bool M>
using ShiftByCl = ShiftRm<OP, W, M, true>;

// ---- decimal adjustments and sign extensions ----

inline uint16_t explicit_word(State& s) {
  make_explicit(s.flags);
  return s.flags.word;
}

inline void finish_adjust(State& s, uint8_t al, bool af, bool cf) {
  set_reg8(s, 0, al);
  set_result_flags<false>(s.flags, al);
  uint16_t w = s.flags.word & ~(CARRY | AUXILIARY);
  s.flags.word = static_cast<uint16_t>(w | (af ? AUXILIARY : 0) | (cf ? CARRY : 0));
}

template <bool SUBTRACT>
struct DecimalAdjust {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op&) {
    uint16_t w = explicit_word(s);
    uint8_t old = reg8(s, 0), al = old;
    bool af = false, cf = false;
    if ((old & 0x0F) > 9 || (w & AUXILIARY)) {
      al = static_cast<uint8_t>(SUBTRACT ? al - 6 : al + 6);
      af = true;
    }
    // The 8086 compares with 9Fh rather than 99h when AF was set.
    if (old > ((w & AUXILIARY) ? 0x9F : 0x99) || (w & CARRY)) {
      al = static_cast<uint8_t>(SUBTRACT ? al - 0x60 : al + 0x60);
      cf = true;
    }
    finish_adjust(s, al, af, cf);
  }
};

template <bool SUBTRACT>
struct AsciiAdjust {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op&) {
    uint16_t w = explicit_word(s);
    uint8_t al = reg8(s, 0);
    bool adjust = (al & 0x0F) > 9 || (w & AUXILIARY);
    if (adjust) {
      al = static_cast<uint8_t>(SUBTRACT ? al - 6 : al + 6);
      set_reg8(s, 4, static_cast<uint8_t>(SUBTRACT ? reg8(s, 4) - 1 : reg8(s, 4) + 1));
    }
    finish_adjust(s, al & 0x0F, adjust, adjust);
  }
};

// With a base of 0 the 8086 leaves the flags of a zero result (ZF and PF
// set, SF, OF, AF and CF clear) and AX as it was, and raises the divide error.
struct Aam {
  static constexpr Leaves leaves = Leaves::MAYBE;  // the divide error
  static void run(State& s, const Op& op) {
    uint8_t base = static_cast<uint8_t>(op.imm);
    if (base == 0) {
      if (interrupt_would_wrap(s, op, 0)) return;  // before the flags change
      make_explicit(s.flags);
      s.flags.word = static_cast<uint16_t>((s.flags.word & ~ARITHMETIC_FLAGS) | ZERO | PARITY);
      return raise_interrupt(s, op, 0);
    }
    uint8_t al = reg8(s, 0);
    set_reg8(s, 4, al / base);
    set_reg8(s, 0, al % base);
    set_result_flags<false>(s.flags, reg8(s, 0));
  }
};

struct Aad {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    uint8_t al = static_cast<uint8_t>(reg8(s, 0) + reg8(s, 4) * op.imm);
    s.r[AX] = al;
    set_result_flags<false>(s.flags, al);
  }
};

struct Cbw {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op&) { s.r[AX] = static_cast<uint16_t>(static_cast<int8_t>(reg8(s, 0))); }
};

struct Cwd {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op&) { s.r[DX] = s.r[AX] & 0x8000 ? 0xFFFF : 0; }
};

struct Salc {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op&) { set_reg8(s, 0, carry_flag(s.flags) ? 0xFF : 0); }
};

}  // namespace arithmetic

}  // namespace cpu8086
