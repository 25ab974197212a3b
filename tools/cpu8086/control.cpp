// Handlers that transfer control: conditional and unconditional jumps,
// calls and returns near and far, LOOP/JCXZ, INT n, INTO, IRET, and the
// interrupt entry every interrupt goes through. Relative targets are taken
// from ip once it is past the instruction, so decoded code does not depend
// on the CS it was reached with.
#include "cpu8086/handlers.h"

namespace cpu8086 {

void enter_interrupt(State& s, uint8_t vector) {
  push(s, flags_word(s.flags));
  push(s, s.sr[CS]);
  push(s, s.ip);
  set_flag(s.flags, INTERRUPT_ENABLE, false);
  set_flag(s.flags, TRAP, false);
  uint16_t entry = static_cast<uint16_t>(vector * 4);
  s.ip = static_cast<uint16_t>(s.mem[entry] | s.mem[entry + 1] << 8);
  s.sr[CS] = static_cast<uint16_t>(s.mem[entry + 2] | s.mem[entry + 3] << 8);
}

void raise_interrupt(State& s, const Op& op, uint8_t vector) {
  if (s.intercepted[vector]) {
    stop_run(s, Stop::INTERRUPT, start_ip(s, op), vector);
    return;
  }
  enter_interrupt(s, vector);
  end_block(s);
}

namespace {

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

template <unsigned CC>
void jcc(State& s, const Op& op) {
  s.ip += op.len;
  if (condition<CC>(s.flags)) s.ip += op.imm;
}

void jmp_near(State& s, const Op& op) {
  s.ip = static_cast<uint16_t>(s.ip + op.len + op.imm);
}

void jmp_far(State& s, const Op& op) {
  s.ip = op.imm;
  s.sr[CS] = op.imm2;
}

template <bool M>
void jmp_rm(State& s, const Op& op) {
  s.ip += op.len;
  s.ip = read_rm<true, M>(s, op, rm_offset<M>(s, op));
}

// FF /3 and /5 read a far pointer; with a register operand the 8086 has no
// address and reads it at the register's value.
inline uint16_t far_pointer_offset(const State& s, const Op& op) {
  return op.ea == EA_REGISTER ? s.r[op.rm] : ea_offset(s, op);
}

void jmp_far_rm(State& s, const Op& op) {
  s.ip += op.len;
  uint16_t off = far_pointer_offset(s, op);
  s.ip = read16(s, op.seg, off);
  s.sr[CS] = read16(s, op.seg, static_cast<uint16_t>(off + 2));
}

void call_near(State& s, const Op& op) {
  s.ip += op.len;
  push(s, s.ip);
  s.ip += op.imm;
}

void call_far(State& s, const Op& op) {
  s.ip += op.len;
  push(s, s.sr[CS]);
  push(s, s.ip);
  s.ip = op.imm;
  s.sr[CS] = op.imm2;
}

template <bool M>
void call_rm(State& s, const Op& op) {
  s.ip += op.len;
  uint16_t target = read_rm<true, M>(s, op, rm_offset<M>(s, op));
  push(s, s.ip);
  s.ip = target;
}

void call_far_rm(State& s, const Op& op) {
  s.ip += op.len;
  uint16_t off = far_pointer_offset(s, op);
  uint16_t ip = read16(s, op.seg, off);
  uint16_t cs = read16(s, op.seg, static_cast<uint16_t>(off + 2));
  push(s, s.sr[CS]);
  push(s, s.ip);
  s.ip = ip;
  s.sr[CS] = cs;
}

void ret_near(State& s, const Op& op) {
  s.ip = pop(s);
  s.r[SP] += op.imm;
}

void ret_far(State& s, const Op& op) {
  s.ip = pop(s);
  s.sr[CS] = pop(s);
  s.r[SP] += op.imm;
}

void iret(State& s, const Op&) {
  s.ip = pop(s);
  s.sr[CS] = pop(s);
  set_flags_word(s.flags, pop(s));
}

void int_n(State& s, const Op& op) {
  s.ip += op.len;
  raise_interrupt(s, op, static_cast<uint8_t>(op.imm));
}

void into(State& s, const Op& op) {
  s.ip += op.len;
  if (overflow_flag(s.flags)) raise_interrupt(s, op, 4);
}

template <unsigned KIND>  // 0 LOOPNE, 1 LOOPE, 2 LOOP
void loop(State& s, const Op& op) {
  s.ip += op.len;
  bool go = --s.r[CX] != 0;
  if (KIND == 0) go = go && !zero_flag(s.flags);
  if (KIND == 1) go = go && zero_flag(s.flags);
  if (go) s.ip += op.imm;
}

void jcxz(State& s, const Op& op) {
  s.ip += op.len;
  if (s.r[CX] == 0) s.ip += op.imm;
}

}  // namespace

const Handler JCC[16] = {jcc<0>,  jcc<1>,  jcc<2>,  jcc<3>,  jcc<4>,  jcc<5>,  jcc<6>,  jcc<7>,
                         jcc<8>,  jcc<9>,  jcc<10>, jcc<11>, jcc<12>, jcc<13>, jcc<14>, jcc<15>};
const Handler JMP_NEAR = jmp_near, JMP_FAR = jmp_far, JMP_FAR_RM = jmp_far_rm;
const Handler JMP_RM[2] = {jmp_rm<false>, jmp_rm<true>};
const Handler CALL_NEAR = call_near, CALL_FAR = call_far, CALL_FAR_RM = call_far_rm;
const Handler CALL_RM[2] = {call_rm<false>, call_rm<true>};
const Handler RET_NEAR = ret_near, RET_FAR = ret_far, IRET = iret;
const Handler INT_N = int_n, INTO = into;
const Handler LOOP = loop<2>, LOOPE = loop<1>, LOOPNE = loop<0>, JCXZ = jcxz;

}  // namespace cpu8086
