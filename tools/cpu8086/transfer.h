// Operations that move data: MOV in all its forms, XCHG, LEA/LES/LDS, the
// stack (PUSH SP pushes the decremented SP, as the 8086 does), FLAGS to and
// from the stack and AH, XLAT, port I/O, the single-flag instructions and
// HLT. Each declares what it may do to its block (see operation.h).
#pragma once

#include "cpu8086/operation.h"

namespace cpu8086::transfer {

// Each struct pairs a static run, which carries out one decoded instruction on the State, with a
// leaves trait that tells the caller what to check afterwards: after a NEVER body a group goes
// straight to the next op, after a MAYBE body it looks at s.leave first. Operand width W and
// memory or register operand M are template parameters, so each form gets its own body with no
// test at run time. Pushes ask stack_would_wrap first and give up before moving SP. Bodies marked
// ALWAYS must themselves settle where execution goes on, through s.ip or stop_run.
template <bool W, bool M>
struct MovRmReg {
  static constexpr Leaves leaves = stores_if(M);
  static void run(State& s, const Op& op) { write_rm<W, M>(s, op, rm_offset<M>(s, op), read_reg<W>(s, op.reg)); }
};

template <bool W, bool M>
struct MovRegRm {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) { write_reg<W>(s, op.reg, read_rm<W, M>(s, op, rm_offset<M>(s, op))); }
};

template <bool W, bool M>
struct MovRmImm {
  static constexpr Leaves leaves = stores_if(M);
  static void run(State& s, const Op& op) { write_rm<W, M>(s, op, rm_offset<M>(s, op), op.imm); }
};

template <bool W>
struct MovRegImm {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) { write_reg<W>(s, op.reg, op.imm); }
};

// The offset is op.disp itself, with no base or index register added. With W false, register
// number 0 (AX) names AL.
template <bool W>
struct MovAccMem {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) { write_reg<W>(s, AX, read_rm<W, true>(s, op, op.disp)); }
};

template <bool W>
struct MovMemAcc {
  static constexpr Leaves leaves = Leaves::MAYBE;
  static void run(State& s, const Op& op) { write_rm<W, true>(s, op, op.disp, read_reg<W>(s, AX)); }
};

template <bool M>
struct MovRmSreg {
  static constexpr Leaves leaves = stores_if(M);
  static void run(State& s, const Op& op) { write_rm<true, M>(s, op, rm_offset<M>(s, op), s.sr[op.reg]); }
};

// CS must not be loaded through here: NEVER lets the block run on, and its remaining ops were
// decoded from the old CS.
template <bool M>
struct MovSregRm {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) { s.sr[op.reg] = read_rm<true, M>(s, op, rm_offset<M>(s, op)); }
};

// MOV CS, r/m: the 8086 runs it; what follows comes from the new CS.
template <bool M>
struct MovCsRm {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) {
    s.sr[CS] = read_rm<true, M>(s, op, rm_offset<M>(s, op));
    // Only the segment changes, the offset carries on. If the next instruction's offset is 0102h
    // and CS becomes 2000h, execution continues at 2000:0102.
    s.ip = next_ip(s, op);
  }
};

template <bool W, bool M>
struct XchgRmReg {
  static constexpr Leaves leaves = stores_if(M);
  static void run(State& s, const Op& op) {
    // The offset is worked out once, before either write, because the register exchanged may also
    // form the address. For xchg [bx], bx with BX = 0100h and 1234h stored there, memory gets
    // 0100h and BX gets 1234h.
    uint16_t off = rm_offset<M>(s, op);
    uint16_t a = read_rm<W, M>(s, op, off);
    write_rm<W, M>(s, op, off, read_reg<W>(s, op.reg));
    write_reg<W>(s, op.reg, a);
  }
};

struct XchgAxReg {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    uint16_t a = s.r[AX];
    s.r[AX] = s.r[op.reg];
    s.r[op.reg] = a;
  }
};

struct Nop {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State&, const Op&) {}
};

// With a register operand there is no address; the 8086 then uses the
// register's value where the offset would be.
inline uint16_t address_operand(const State& s, const Op& op) {
  return op.ea == EA_REGISTER ? s.r[op.rm] : ea_offset(s, op);
}

// Computes an address without reading memory, so op.seg plays no part.
struct Lea {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) { s.r[op.reg] = address_operand(s, op); }
};

template <uint8_t SEG>
struct LoadFarPointer {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    uint16_t off = address_operand(s, op);
    // Both words are read before any register is written. When SEG is also the source segment, as
    // in lds si, [bx], setting it early would send the second read elsewhere. The second offset
    // wraps: with off = FFFEh the segment word comes from 0000h.
    uint16_t offset = read16(s, op.seg, off);
    uint16_t segment = read16(s, op.seg, static_cast<uint16_t>(off + 2));
    s.r[op.reg] = offset;
    s.sr[SEG] = segment;
  }
};

struct PushReg {
  static constexpr Leaves leaves = Leaves::MAYBE;
  static void run(State& s, const Op& op) {
    if (stack_would_wrap(s, op, 2)) return;
    // SP moves before the register is read, which matters when the register is SP: from 0100h, the
    // value stored at SS:00FE is 00FEh.
    s.r[SP] -= 2;
    write16(s, SS, s.r[SP], s.r[op.reg]);
  }
};

struct PopReg {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    // The pop finishes before the register is written, so POP SP keeps the popped value and not
    // the incremented SP.
    uint16_t v = pop(s);
    s.r[op.reg] = v;
  }
};

struct PushSreg {
  static constexpr Leaves leaves = Leaves::MAYBE;
  static void run(State& s, const Op& op) {
    if (stack_would_wrap(s, op, 2)) return;
    push(s, s.sr[op.reg]);
  }
};

struct PopSreg {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) { s.sr[op.reg] = pop(s); }
};

// POP CS: the 8086 runs it; what follows comes from the new CS.
struct PopCs {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) {
    s.sr[CS] = pop(s);
    s.ip = next_ip(s, op);
  }
};

template <bool M>
struct PushRm {
  static constexpr Leaves leaves = Leaves::MAYBE;
  static void run(State& s, const Op& op) {
    if (stack_would_wrap(s, op, 2)) return;
    if constexpr (M) {
      push(s, read16(s, op.seg, ea_offset(s, op)));
    } else {
      // Decrements SP by hand for the same reason as PushReg: op.rm may be SP.
      s.r[SP] -= 2;
      write16(s, SS, s.r[SP], s.r[op.rm]);
    }
  }
};

template <bool M>
struct PopRm {
  static constexpr Leaves leaves = stores_if(M);
  static void run(State& s, const Op& op) {
    uint16_t v = pop(s);
    write_rm<true, M>(s, op, rm_offset<M>(s, op), v);
  }
};

struct Pushf {
  static constexpr Leaves leaves = Leaves::MAYBE;
  static void run(State& s, const Op& op) {
    if (stack_would_wrap(s, op, 2)) return;
    // FLAGS must be read through flags_word, since compares hand record their operands and result
    // instead of setting bits in s.flags.word.
    push(s, flags_word(s.flags));
  }
};

struct Popf {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op&) { set_flags_word(s.flags, pop(s)); }
};

struct Lahf {
  static constexpr Leaves leaves = Leaves::NEVER;
  // Byte register 4 is AH, and the cast keeps the low byte of FLAGS: F246h gives 46h.
  static void run(State& s, const Op&) { set_reg8(s, 4, static_cast<uint8_t>(flags_word(s.flags))); }
};

struct Sahf {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op&) {
    uint16_t w = flags_word(s.flags);
    // AH replaces only the low byte, so overflow, direction, interrupt and trap keep their values.
    // F246h with AH = D7h makes F2D7h.
    set_flags_word(s.flags, static_cast<uint16_t>((w & 0xFF00) | reg8(s, 4)));
  }
};

struct Xlat {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op& op) {
    // AL is both the index and the destination. The sum wraps within the segment: BX = FFF0h and
    // AL = 20h read offset 0010h.
    set_reg8(s, 0, read8(s, op.seg, static_cast<uint16_t>(s.r[BX] + reg8(s, 0))));
  }
};

// ---- ports ----

// Without hooks the instruction does not execute: the run stops at it.
inline bool ports_missing(State& s, const Op& op) {
  if (s.hooks) return false;
  // Stops with the address of this instruction, not the next, so a run resumed there meets the
  // port access again. uncount takes the op back out of the count, as it did nothing.
  stop_run(s, op, Stop::PORT_IO, this_ip(s, op));
  s.uncount = 1;
  return true;
}

template <bool W>
inline void in_port(State& s, const Op& op, uint16_t port) {
  if (ports_missing(s, op)) return;
  uint16_t v = s.hooks->read_port(port);
  // A word is two byte reads, low byte first: 34h then 12h give 1234h. Port FFFFh is followed by
  // port 0000h. AX is written only after both reads.
  if constexpr (W) v = static_cast<uint16_t>(v | s.hooks->read_port(static_cast<uint16_t>(port + 1)) << 8);
  write_reg<W>(s, AX, v);
}

template <bool W>
inline void out_port(State& s, const Op& op, uint16_t port) {
  if (ports_missing(s, op)) return;
  // AL goes out first, then for a word AH to the following port, matching the byte order of
  // in_port.
  s.hooks->write_port(port, reg8(s, 0));
  if constexpr (W) s.hooks->write_port(static_cast<uint16_t>(port + 1), reg8(s, 4));
}

// IN and OUT, the port in the instruction (BY_DX false) or in DX.
template <bool W, bool BY_DX>
struct In {
  static constexpr Leaves leaves = Leaves::MAYBE;
  static void run(State& s, const Op& op) { in_port<W>(s, op, BY_DX ? s.r[DX] : op.imm); }
};

template <bool W, bool BY_DX>
struct Out {
  static constexpr Leaves leaves = Leaves::MAYBE;
  static void run(State& s, const Op& op) { out_port<W>(s, op, BY_DX ? s.r[DX] : op.imm); }
};

// ---- flags and HLT ----

template <uint16_t BIT, bool ON>
struct SetFlag {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op&) { set_flag(s.flags, BIT, ON); }
};

struct Cmc {
  static constexpr Leaves leaves = Leaves::NEVER;
  static void run(State& s, const Op&) { set_flag(s.flags, CARRY, !carry_flag(s.flags)); }
};

struct Hlt {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  // Unlike a port stop, this one resumes after the instruction, since HLT has executed.
  static void run(State& s, const Op& op) { stop_run(s, op, Stop::HALT, next_ip(s, op)); }
};

}  // namespace cpu8086::transfer
