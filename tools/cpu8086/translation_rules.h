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

// The operands of an inlined op.
enum class Operand : uint8_t { RM, REG, ACC, IMM };
constexpr unsigned ALU_TEST = 8;  // TEST, as an ALU operation that stores nothing

// How an op is inlined, if it is: the frequent instructions of the
// compiler's output. Every other op is run by its handler.
enum class Inlined : uint8_t {
  NO, ALU, MOVE, LEA, FAR_POINTER, NOP, CALL, JUMP, RETURN, SHIFT_BY_ONE, STEP, PUSH, POP, BRANCH
};

struct InlineForm {
  Inlined kind = Inlined::NO;
  bool w = false;
  unsigned operation = 0;  // ALU: the AluOp or ALU_TEST; FAR_POINTER: the segment; STEP: 1 for INC
  Operand dest = Operand::RM, src = Operand::RM;  // ALU, MOVE
  uint16_t more = 0;       // RETURN: the bytes taken off the stack past ip
};

inline InlineForm alu_form(unsigned operation, bool w, Operand dest, Operand src) {
  return {Inlined::ALU, w, operation, dest, src};
}
inline InlineForm move_form(bool w, Operand dest, Operand src) { return {Inlined::MOVE, w, 0, dest, src}; }

inline InlineForm inline_form(const Op& op) {
  uint8_t code = op.opcode;
  bool w = code & 1;
  if (code < 0x40 && (code & 7) < 6) {
    unsigned operation = code >> 3;
    if (operation == ALU_ADC || operation == ALU_SBB) return {};
    switch (code & 7) {
      case 0: case 1: return alu_form(operation, w, Operand::RM, Operand::REG);
      case 2: case 3: return alu_form(operation, w, Operand::REG, Operand::RM);
      default: return alu_form(operation, w, Operand::ACC, Operand::IMM);
    }
  }
  switch (code) {
    case 0x80: case 0x81: case 0x82: case 0x83:
      if (op.reg == ALU_ADC || op.reg == ALU_SBB) return {};
      return alu_form(op.reg, w, Operand::RM, Operand::IMM);
    case 0x84: case 0x85: return alu_form(ALU_TEST, w, Operand::RM, Operand::REG);
    case 0xA8: case 0xA9: return alu_form(ALU_TEST, w, Operand::ACC, Operand::IMM);
    case 0xF6: case 0xF7:
      if (op.reg >= 2) return {};
      return alu_form(ALU_TEST, w, Operand::RM, Operand::IMM);
    case 0x88: case 0x89: return move_form(w, Operand::RM, Operand::REG);
    case 0x8A: case 0x8B: return move_form(w, Operand::REG, Operand::RM);
    case 0xC6: case 0xC7: return move_form(w, Operand::RM, Operand::IMM);
    case 0xA0: case 0xA1: return move_form(w, Operand::ACC, Operand::RM);
    case 0xA2: case 0xA3: return move_form(w, Operand::RM, Operand::ACC);
    case 0x8D: return {Inlined::LEA};
    case 0xC4: case 0xC5:
      if (op.ea == EA_REGISTER) return {};
      return {Inlined::FAR_POINTER, true, code == 0xC4 ? ES : DS};
    case 0x90: return {Inlined::NOP};
    case 0xE8: return {Inlined::CALL};
    case 0xE9: case 0xEB: return {Inlined::JUMP};
    case 0xC0: case 0xC1: case 0xC2: case 0xC3:
      return {Inlined::RETURN, true, 0, Operand::RM, Operand::RM, static_cast<uint16_t>(code & 1 ? 0 : op.imm)};
    case 0xD0: case 0xD1:
      if (op.reg != 4 && op.reg != 5 && op.reg != 7) return {};
      return {Inlined::SHIFT_BY_ONE, w};
    default: break;
  }
  if (code >= 0xB0 && code <= 0xBF) return move_form(code >= 0xB8, Operand::REG, Operand::IMM);
  if (code >= 0x40 && code <= 0x4F) return {Inlined::STEP, true, code < 0x48 ? 1u : 0u};
  if (code >= 0x50 && code <= 0x57) return {Inlined::PUSH};
  if (code >= 0x58 && code <= 0x5F) return {Inlined::POP};
  if (code >= 0x60 && code <= 0x7F) return {Inlined::BRANCH};
  return {};
}

// Emits op through the writer's emitter of its inlined form (the writers
// name them alike); false when op is not inlined.
template <typename Writer>
bool write_inlined(Writer& w, const Op& op) {
  InlineForm form = inline_form(op);
  switch (form.kind) {
    case Inlined::NO: return false;
    case Inlined::ALU: w.alu(op, form.operation, form.w, form.dest, form.src); break;
    case Inlined::MOVE: w.move(op, form.w, form.dest, form.src); break;
    case Inlined::LEA: w.lea(op); break;
    case Inlined::FAR_POINTER: w.load_far_pointer(op, static_cast<uint8_t>(form.operation)); break;
    case Inlined::NOP: break;
    case Inlined::CALL: w.call_near(op); break;
    case Inlined::JUMP: w.jump_near(op); break;
    case Inlined::RETURN: w.ret_near(form.more); break;
    case Inlined::SHIFT_BY_ONE: w.shift_by_one(op, form.w, op.ea != EA_REGISTER); break;
    case Inlined::STEP: w.step(op, form.operation == 1); break;
    case Inlined::PUSH: w.push_reg(op); break;
    case Inlined::POP: w.pop_reg(op); break;
    case Inlined::BRANCH: w.jump(op); break;
  }
  return true;
}

// Run control as translated code needs it, before it runs: no block left
// yet, nothing uncounted, and handlers called from it never chain.
inline void prepare_run_control(State& s) {
  s.leave = STAY;
  s.uncount = 0;
  s.chain_left = 0;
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
