// Handlers that move data: MOV in all its forms, XCHG, LEA/LES/LDS, the
// stack (PUSH SP pushes the decremented SP, as the 8086 does), FLAGS to and
// from the stack and AH, XLAT, port I/O, the single-flag instructions and
// HLT.
#include "cpu8086/handlers.h"

namespace cpu8086 {

namespace {

template <bool W, bool M>
void mov_rm_reg(State& s, const Op& op) {
  // For a register operand rm_offset gives 0 and write_rm ignores it, so one body serves both
  // forms.
  write_rm<W, M>(s, op, rm_offset<M>(s, op), read_reg<W>(s, op.reg));
}

template <bool W, bool M>
void mov_reg_rm(State& s, const Op& op) {
  write_reg<W>(s, op.reg, read_rm<W, M>(s, op, rm_offset<M>(s, op)));
}

template <bool W, bool M>
void mov_rm_imm(State& s, const Op& op) {
  write_rm<W, M>(s, op, rm_offset<M>(s, op), op.imm);
}

template <bool W>
void mov_reg_imm(State& s, const Op& op) {
  write_reg<W>(s, op.reg, op.imm);
}

template <bool W>
void mov_acc_mem(State& s, const Op& op) {
  // `disp` already is the whole offset in this form, so the address skips ea_offset.
  write_reg<W>(s, AX, read_rm<W, true>(s, op, op.disp));
}

template <bool W>
void mov_mem_acc(State& s, const Op& op) {
  write_rm<W, true>(s, op, op.disp, read_reg<W>(s, AX));
}

template <bool M>
void mov_rm_sreg(State& s, const Op& op) {
  write_rm<true, M>(s, op, rm_offset<M>(s, op), s.sr[op.reg]);
}

// Must not be used to load CS: the block would run on under the old code address. mov_cs_rm ends
// the block for that.
template <bool M>
void mov_sreg_rm(State& s, const Op& op) {
  s.sr[op.reg] = read_rm<true, M>(s, op, rm_offset<M>(s, op));
}

template <bool W, bool M>
void xchg_rm_reg(State& s, const Op& op) {
  // One offset serves both the read and the write. The old r/m value has to be held in `a`,
  // because write_rm overwrites it before the register receives it.
  uint16_t off = rm_offset<M>(s, op);
  uint16_t a = read_rm<W, M>(s, op, off);
  write_rm<W, M>(s, op, off, read_reg<W>(s, op.reg));
  write_reg<W>(s, op.reg, a);
}

void xchg_ax_reg(State& s, const Op& op) {
  uint16_t a = s.r[AX];
  s.r[AX] = s.r[op.reg];
  s.r[op.reg] = a;
}

void nop(State&, const Op&) {}

// With a register operand there is no address; the 8086 then uses the
// register's value where the offset would be.
inline uint16_t address_operand(const State& s, const Op& op) {
  return op.ea == EA_REGISTER ? s.r[op.rm] : ea_offset(s, op);
}

void lea(State& s, const Op& op) {
  s.r[op.reg] = address_operand(s, op);
}

template <uint8_t SEG>
void load_far_pointer(State& s, const Op& op) {
  // Both words are read before either register changes: LDS usually reads through the very DS it
  // replaces. The second offset wraps within the segment, so a pointer at 0xFFFE has its segment
  // word at 0x0000.
  uint16_t off = address_operand(s, op);
  uint16_t offset = read16(s, op.seg, off);
  uint16_t segment = read16(s, op.seg, static_cast<uint16_t>(off + 2));
  s.r[op.reg] = offset;
  s.sr[SEG] = segment;
}

void push_reg(State& s, const Op& op) {
  // Has to come before SP moves: when it is true the run has stopped at this op with nothing
  // changed, so the op can run again.
  if (stack_would_wrap(s, op, 2)) return;
  // Not push(): its argument would be read before SP drops. With SP = 0x0100, PUSH SP stores
  // 0x00FE at SS:00FE.
  s.r[SP] -= 2;
  write16(s, SS, s.r[SP], s.r[op.reg]);
}

void pop_reg(State& s, const Op& op) {
  uint16_t v = pop(s);
  // Written after pop() has added 2, so for POP SP the popped word wins: popping 0x1234 leaves SP
  // = 0x1234, not 0x1236.
  s.r[op.reg] = v;
}

void push_sreg(State& s, const Op& op) {
  if (stack_would_wrap(s, op, 2)) return;
  push(s, s.sr[op.reg]);
}

void pop_sreg(State& s, const Op& op) {
  s.sr[op.reg] = pop(s);
}

// POP CS and MOV CS, r/m: the 8086 runs them; what follows comes from the new CS.
void pop_cs(State& s, const Op& op) {
  s.sr[CS] = pop(s);
  // next_ip counts from the block's start, still in ip here, so this can be done only once.
  // next_block then looks up CS:ip, and needs both to be new.
  s.ip = next_ip(s, op);
}

template <bool M>
void mov_cs_rm(State& s, const Op& op) {
  s.sr[CS] = read_rm<true, M>(s, op, rm_offset<M>(s, op));
  s.ip = next_ip(s, op);
}

template <bool M>
void push_rm(State& s, const Op& op) {
  if (stack_would_wrap(s, op, 2)) return;
  if constexpr (M) {
    push(s, read16(s, op.seg, ea_offset(s, op)));
  } else {
    // As in push_reg, SP drops first so that the r/m form of PUSH SP stores the decremented value.
    s.r[SP] -= 2;
    write16(s, SS, s.r[SP], s.r[op.rm]);
  }
}

template <bool M>
void pop_rm(State& s, const Op& op) {
  uint16_t v = pop(s);
  write_rm<true, M>(s, op, rm_offset<M>(s, op), v);
}

void pushf(State& s, const Op& op) {
  if (stack_would_wrap(s, op, 2)) return;
  push(s, flags_word(s.flags));
}

void popf(State& s, const Op&) {
  // Replaces any pending lazy result. Bits without state are forced: popping 0x0000 gives the word
  // 0xF002.
  set_flags_word(s.flags, pop(s));
}

void lahf(State& s, const Op&) {
  // Byte register 4 is AH, the high half of r[AX].
  reg8(s, 4) = static_cast<uint8_t>(flags_word(s.flags));
}

void sahf(State& s, const Op&) {
  uint16_t w = flags_word(s.flags);
  // Keeps the high byte, so OF, DF, IF and TF survive; flags_word has first worked out an OF that
  // was still lazy. With AH = 0xFF the low byte becomes 0xD7, as the bits without state are
  // masked.
  set_flags_word(s.flags, static_cast<uint16_t>((w & 0xFF00) | reg8(s, 4)));
}

void xlat(State& s, const Op& op) {
  // The sum wraps at 64 KB: BX = 0xFFF0 and AL = 0x20 read offset 0x0010.
  reg8(s, 0) = read8(s, op.seg, static_cast<uint16_t>(s.r[BX] + reg8(s, 0)));
}

// ---- ports ----

// Without hooks the instruction does not execute: the run stops at it.
inline bool ports_missing(State& s, const Op& op) {
  if (s.hooks) return false;
  // Resuming at the op's own first prefix runs it again, and `uncount` keeps this attempt out of
  // the instruction count. Callers return at once, before touching a register or port.
  stop_run(s, op, Stop::PORT_IO, this_ip(s, op));
  s.uncount = 1;
  return true;
}

template <bool W>
void in_port(State& s, const Op& op, uint16_t port) {
  if (ports_missing(s, op)) return;
  uint16_t v = s.hooks->read_port(port);
  // A word is two byte reads, low port first: 0x34 then 0x12 give 0x1234. The second port wraps
  // from 0xFFFF to 0.
  if constexpr (W) v = static_cast<uint16_t>(v | s.hooks->read_port(static_cast<uint16_t>(port + 1)) << 8);
  write_reg<W>(s, AX, v);
}

template <bool W>
void out_port(State& s, const Op& op, uint16_t port) {
  if (ports_missing(s, op)) return;
  s.hooks->write_port(port, reg8(s, 0));
  if constexpr (W) s.hooks->write_port(static_cast<uint16_t>(port + 1), reg8(s, 4));
}

template <bool W> void in_imm(State& s, const Op& op) { in_port<W>(s, op, op.imm); }
template <bool W> void in_dx(State& s, const Op& op) { in_port<W>(s, op, s.r[DX]); }
template <bool W> void out_imm(State& s, const Op& op) { out_port<W>(s, op, op.imm); }
template <bool W> void out_dx(State& s, const Op& op) { out_port<W>(s, op, s.r[DX]); }

// ---- flags and HLT ----

template <uint16_t BIT, bool ON>
void set_one_flag(State& s, const Op&) {
  // set_flag resolves the lazy flags into the word first, so the other flags keep their values.
  set_flag(s.flags, BIT, ON);
}

void cmc(State& s, const Op&) {
  set_flag(s.flags, CARRY, !carry_flag(s.flags));
}

// Unlike a missing port hook, this resumes past the op and leaves it counted. The stop still
// reports the address of the HLT itself.
void hlt(State& s, const Op& op) { stop_run(s, op, Stop::HALT, next_ip(s, op)); }

}  // namespace

// Ops that store may end a block (a store into code); the others cannot.
#define U thread
// Needed for whatever can set State::leave, which `thread` does not look at: stores, but also
// pushes stopped by a stack wrap and port I/O without hooks.
#define C thread_checked
// Rows are W and columns M; only the memory column stores to memory and needs the check.
#define W_M(h) {{U<h<false, false>>, C<h<false, true>>}, {U<h<true, false>>, C<h<true, true>>}}
#define W_M_READ(h) {{U<h<false, false>>, U<h<false, true>>}, {U<h<true, false>>, U<h<true, true>>}}
#define BY_W(h) {U<h<false>>, U<h<true>>}
#define BY_W_CHECKED(h) {C<h<false>>, C<h<true>>}

constexpr Handler MOV_RM_REG[2][2] = W_M(mov_rm_reg), MOV_REG_RM[2][2] = W_M_READ(mov_reg_rm);
constexpr Handler MOV_RM_IMM[2][2] = W_M(mov_rm_imm);
constexpr Handler MOV_REG_IMM[2] = BY_W(mov_reg_imm);
constexpr Handler MOV_ACC_MEM[2] = BY_W(mov_acc_mem), MOV_MEM_ACC[2] = BY_W_CHECKED(mov_mem_acc);
constexpr Handler MOV_RM_SREG[2] = {U<mov_rm_sreg<false>>, C<mov_rm_sreg<true>>};
constexpr Handler MOV_SREG_RM[2] = BY_W(mov_sreg_rm);
constexpr Handler MOV_CS_RM[2] = {finish<mov_cs_rm<false>>, finish<mov_cs_rm<true>>};
constexpr Handler XCHG_RM_REG[2][2] = W_M(xchg_rm_reg);
constexpr Handler XCHG_AX_REG = U<xchg_ax_reg>, NOP = U<nop>;
constexpr Handler LEA = U<lea>, LES = U<load_far_pointer<ES>>, LDS = U<load_far_pointer<DS>>;
constexpr Handler PUSH_REG = C<push_reg>, POP_REG = U<pop_reg>, PUSH_SREG = C<push_sreg>, POP_SREG = U<pop_sreg>;
constexpr Handler POP_CS = finish<pop_cs>;
// The macro's index is M here, not width: push_rm<false> takes a register. Both forms are checked
// because both write the stack.
constexpr Handler PUSH_RM[2] = BY_W_CHECKED(push_rm), POP_RM[2] = {U<pop_rm<false>>, C<pop_rm<true>>};
constexpr Handler PUSHF = C<pushf>, POPF = U<popf>, LAHF = U<lahf>, SAHF = U<sahf>, XLAT = U<xlat>;
// IN writes no memory; it is checked because missing hooks stop the run.
constexpr Handler IN_IMM[2] = BY_W_CHECKED(in_imm), IN_DX[2] = BY_W_CHECKED(in_dx);
constexpr Handler OUT_IMM[2] = BY_W_CHECKED(out_imm), OUT_DX[2] = BY_W_CHECKED(out_dx);
constexpr Handler CLC = U<set_one_flag<CARRY, false>>, STC = U<set_one_flag<CARRY, true>>, CMC = U<cmc>;
constexpr Handler CLI = U<set_one_flag<INTERRUPT_ENABLE, false>>, STI = U<set_one_flag<INTERRUPT_ENABLE, true>>;
constexpr Handler CLD = U<set_one_flag<DIRECTION, false>>, STD = U<set_one_flag<DIRECTION, true>>;
// next_block sees `stopped` and returns to the run loop instead of chaining on.
constexpr Handler HLT = finish<hlt>;

#undef U
#undef C
#undef W_M
#undef W_M_READ
#undef BY_W
#undef BY_W_CHECKED

}  // namespace cpu8086
