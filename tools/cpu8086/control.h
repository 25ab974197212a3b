// Operations that transfer control: conditional and unconditional jumps,
// calls and returns near and far, LOOP/JCXZ, INT n, INTO and IRET. Relative
// targets are taken from ip once it is past the instruction, so decoded code
// does not depend on the CS it was reached with. Each declares what it may do
// to its block (see operation.h): the conditional ones are side exits, the
// others end their block.
#pragma once

#include "cpu8086/operation.h"

namespace cpu8086::control {

template <unsigned CC>
inline bool condition(const LazyFlags& f) {
  bool v;
  switch (CC >> 1) {
    case 0: v = overflow_flag(f); break;
    case 1: v = carry_flag(f); break;
    case 2: v = zero_flag(f); break;
    case 3: v = carry_flag(f) || zero_flag(f); break;
    case 4: v = sign_flag(f); break;
    case 5: v = parity_flag(f); break;
    case 6: v = sign_flag(f) != overflow_flag(f); break;
    default: v = zero_flag(f) || sign_flag(f) != overflow_flag(f); break;
  }
  return CC & 1 ? !v : v;
}

// Conditional jumps are side exits: the block goes on when they are not taken.
inline bool branch(State& s, const Op& op, bool taken) {
  if (taken) s.ip = static_cast<uint16_t>(next_ip(s, op) + op.imm);
  return taken;
}

template <unsigned CC>
struct Jcc {
  static constexpr Leaves leaves = Leaves::ON_BRANCH;
  static bool run(State& s, const Op& op) { return branch(s, op, condition<CC>(s.flags)); }
};

enum LoopKind { LOOPNE, LOOPE, LOOP };

template <unsigned KIND>
struct Loop {
  static constexpr Leaves leaves = Leaves::ON_BRANCH;
  static bool run(State& s, const Op& op) {
    bool go = --s.r[CX] != 0;
    if (KIND == LOOPNE) go = go && !zero_flag(s.flags);
    if (KIND == LOOPE) go = go && zero_flag(s.flags);
    return branch(s, op, go);
  }
};

struct Jcxz {
  static constexpr Leaves leaves = Leaves::ON_BRANCH;
  static bool run(State& s, const Op& op) { return branch(s, op, s.r[CX] == 0); }
};

struct JmpNear {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) { s.ip = static_cast<uint16_t>(next_ip(s, op) + op.imm); }
};

struct JmpFar {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) {
    s.ip = op.imm;
    s.sr[CS] = op.imm2;
  }
};

template <bool M>
struct JmpRm {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) { s.ip = read_rm<true, M>(s, op, rm_offset<M>(s, op)); }
};

// FF /3 and /5 read a far pointer; with a register operand the 8086 has no
// address and reads it at the register's value.
inline uint16_t far_pointer_offset(const State& s, const Op& op) {
  return op.ea == EA_REGISTER ? s.r[op.rm] : ea_offset(s, op);
}

struct JmpFarRm {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) {
    uint16_t off = far_pointer_offset(s, op);
    s.ip = read16(s, op.seg, off);
    s.sr[CS] = read16(s, op.seg, static_cast<uint16_t>(off + 2));
  }
};

struct CallNear {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) {
    if (stack_would_wrap(s, op, 2)) return;
    uint16_t back = next_ip(s, op);
    push(s, back);
    s.ip = static_cast<uint16_t>(back + op.imm);
  }
};

struct CallFar {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) {
    if (stack_would_wrap(s, op, 4)) return;
    uint16_t back = next_ip(s, op);
    push(s, s.sr[CS]);
    push(s, back);
    s.ip = op.imm;
    s.sr[CS] = op.imm2;
  }
};

template <bool M>
struct CallRm {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) {
    if (stack_would_wrap(s, op, 2)) return;
    uint16_t back = next_ip(s, op);
    uint16_t target = read_rm<true, M>(s, op, rm_offset<M>(s, op));
    push(s, back);
    s.ip = target;
  }
};

struct CallFarRm {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) {
    if (stack_would_wrap(s, op, 4)) return;
    uint16_t back = next_ip(s, op);
    uint16_t off = far_pointer_offset(s, op);
    uint16_t ip = read16(s, op.seg, off);
    uint16_t cs = read16(s, op.seg, static_cast<uint16_t>(off + 2));
    push(s, s.sr[CS]);
    push(s, back);
    s.ip = ip;
    s.sr[CS] = cs;
  }
};

struct RetNear {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) {
    s.ip = pop(s);
    s.r[SP] += op.imm;
  }
};

struct RetFar {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) {
    s.ip = pop(s);
    s.sr[CS] = pop(s);
    s.r[SP] += op.imm;
  }
};

struct Iret {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op&) {
    s.ip = pop(s);
    s.sr[CS] = pop(s);
    set_flags_word(s.flags, pop(s));
  }
};

struct IntN {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) { raise_interrupt(s, op, static_cast<uint8_t>(op.imm)); }
};

struct Into {
  static constexpr Leaves leaves = Leaves::ALWAYS;
  static void run(State& s, const Op& op) {
    if (overflow_flag(s.flags)) raise_interrupt(s, op, 4);
    else s.ip = next_ip(s, op);
  }
};

}  // namespace cpu8086::control
