// Handlers that transfer control: conditional and unconditional jumps,
// calls and returns near and far, LOOP/JCXZ, INT n, INTO, IRET, and the
// interrupt entry every interrupt goes through. Relative targets are taken
// from ip once it is past the instruction, so decoded code does not depend
// on the CS it was reached with.
#include "cpu8086/handlers.h"

namespace cpu8086 {

// Pushes s.ip as it stands, so the caller must have set it to the return address and checked for a
// stack wrap. FLAGS are pushed before IF and TF are cleared, so IRET restores both.
void enter_interrupt(State& s, uint8_t vector) {
  push(s, flags_word(s.flags));
  push(s, s.sr[CS]);
  push(s, s.ip);
  set_flag(s.flags, INTERRUPT_ENABLE, false);
  set_flag(s.flags, TRAP, false);
  // An entry is four bytes, offset word first: vector 21h has its offset at 84h, its segment at
  // 86h.
  uint16_t entry = static_cast<uint16_t>(vector * 4);
  s.ip = static_cast<uint16_t>(s.mem[entry] | s.mem[entry + 1] << 8);
  s.sr[CS] = static_cast<uint16_t>(s.mem[entry + 2] | s.mem[entry + 3] << 8);
}

void raise_interrupt(State& s, const Op& op, uint8_t vector) {
  if (interrupt_would_wrap(s, op, vector)) return;
  if (s.intercepted[vector]) {
    stop_run(s, op, Stop::INTERRUPT, next_ip(s, op), vector);
    return;
  }
  s.ip = next_ip(s, op);
  enter_interrupt(s, vector);
  s.leave = LEAVE_SET;
}

namespace {

// The upper three bits of CC pick a test and bit 0 inverts it: CC 5 (JNZ) gives case 2, the zero
// flag, negated.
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
    // Signed less-than; SF alone misleads after an overflow. 8000h - 0001h gives 7FFFh with SF 0
    // and OF 1, so -32768 still counts as less.
    case 6: v = sign_flag(f) != overflow_flag(f); break;
    default: v = zero_flag(f) || sign_flag(f) != overflow_flag(f); break;
  }
  return CC & 1 ? !v : v;
}

// Conditional jumps are side exits: the block goes on when they are not taken.
inline bool branch(State& s, const Op& op, bool taken) {
  // Backward jumps rely on the 16-bit wrap: a two-byte jump at 0100h with imm FFFEh lands on 0102h
  // + FFFEh = 0100h.
  if (taken) s.ip = static_cast<uint16_t>(next_ip(s, op) + op.imm);
  return taken;
}

template <unsigned CC>
bool jcc(State& s, const Op& op) { return branch(s, op, condition<CC>(s.flags)); }

void jmp_near(State& s, const Op& op) { s.ip = static_cast<uint16_t>(next_ip(s, op) + op.imm); }

void jmp_far(State& s, const Op& op) {
  s.ip = op.imm;
  s.sr[CS] = op.imm2;
}

template <bool M>
void jmp_rm(State& s, const Op& op) {
  s.ip = read_rm<true, M>(s, op, rm_offset<M>(s, op));
}

// FF /3 and /5 read a far pointer; with a register operand the 8086 has no
// address and reads it at the register's value.
inline uint16_t far_pointer_offset(const State& s, const Op& op) {
  return op.ea == EA_REGISTER ? s.r[op.rm] : ea_offset(s, op);
}

void jmp_far_rm(State& s, const Op& op) {
  uint16_t off = far_pointer_offset(s, op);
  s.ip = read16(s, op.seg, off);
  s.sr[CS] = read16(s, op.seg, static_cast<uint16_t>(off + 2));
}

void call_near(State& s, const Op& op) {
  if (stack_would_wrap(s, op, 2)) return;
  uint16_t back = next_ip(s, op);
  push(s, back);
  s.ip = static_cast<uint16_t>(back + op.imm);
}

// Room for both pushes is checked before either is made, so a stop never leaves half a frame. CS
// goes first because ret_far pops ip first.
void call_far(State& s, const Op& op) {
  if (stack_would_wrap(s, op, 4)) return;
  uint16_t back = next_ip(s, op);
  push(s, s.sr[CS]);
  push(s, back);
  s.ip = op.imm;
  s.sr[CS] = op.imm2;
}

template <bool M>
void call_rm(State& s, const Op& op) {
  if (stack_would_wrap(s, op, 2)) return;
  uint16_t back = next_ip(s, op);
  // Read before the push, which may change the operand: CALL SP with SP 0100h goes to 0100h, not
  // 00FEh.
  uint16_t target = read_rm<true, M>(s, op, rm_offset<M>(s, op));
  push(s, back);
  s.ip = target;
}

void call_far_rm(State& s, const Op& op) {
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

void ret_near(State& s, const Op& op) {
  s.ip = pop(s);
  // imm is the argument bytes to release, 0 for the forms without an operand. From SP 00F8h, RET 4
  // leaves SP at 00FEh.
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

void int_n(State& s, const Op& op) { raise_interrupt(s, op, static_cast<uint8_t>(op.imm)); }

// decode() ends the block at INTO whether or not OF is set, so the path without overflow must set
// ip itself.
void into(State& s, const Op& op) {
  if (overflow_flag(s.flags)) raise_interrupt(s, op, 4);
  else s.ip = next_ip(s, op);
}

template <unsigned KIND>  // 0 LOOPNE, 1 LOOPE, 2 LOOP
bool loop(State& s, const Op& op) {
  // The decrement comes before the test and leaves the flags alone. CX 0 becomes FFFFh, so a plain
  // LOOP then runs 65536 times.
  bool go = --s.r[CX] != 0;
  if (KIND == 0) go = go && !zero_flag(s.flags);
  if (KIND == 1) go = go && zero_flag(s.flags);
  return branch(s, op, go);
}

bool jcxz(State& s, const Op& op) { return branch(s, op, s.r[CX] == 0); }

}  // namespace

// F wraps the void handlers, at which decode() ends the block; C wraps those returning bool, after
// which it goes on decoding. A handler moved between them needs `ends` changed too.
#define F finish
#define C side_exit
constexpr Handler JCC[16] = {C<jcc<0>>,  C<jcc<1>>,  C<jcc<2>>,  C<jcc<3>>,  C<jcc<4>>,  C<jcc<5>>,
                         C<jcc<6>>,  C<jcc<7>>,  C<jcc<8>>,  C<jcc<9>>,  C<jcc<10>>, C<jcc<11>>,
                         C<jcc<12>>, C<jcc<13>>, C<jcc<14>>, C<jcc<15>>};
constexpr Handler JMP_NEAR = F<jmp_near>, JMP_FAR = F<jmp_far>, JMP_FAR_RM = F<jmp_far_rm>;
constexpr Handler JMP_RM[2] = {F<jmp_rm<false>>, F<jmp_rm<true>>};
constexpr Handler CALL_NEAR = F<call_near>, CALL_FAR = F<call_far>, CALL_FAR_RM = F<call_far_rm>;
constexpr Handler CALL_RM[2] = {F<call_rm<false>>, F<call_rm<true>>};
constexpr Handler RET_NEAR = F<ret_near>, RET_FAR = F<ret_far>, IRET = F<iret>;
constexpr Handler INT_N = F<int_n>, INTO = F<into>;
constexpr Handler LOOP = C<loop<2>>, LOOPE = C<loop<1>>, LOOPNE = C<loop<0>>, JCXZ = C<jcxz>;

#undef F
#undef C

}  // namespace cpu8086
