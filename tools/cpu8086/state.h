// The whole state of one emulated 8086, in one place: registers, the lazy
// flags, memory, the decoded-code cache and the run control that handlers
// use to end a block early. Also the decoded instruction record (Op) and the
// inline accessors every handler shares: registers by encoding number,
// memory by segment and offset (offsets wrap at 64 KB, addresses at 1 MB),
// the stack, and stores that notice when they hit decoded code.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "cpu8086/block_cache.h"
#include "cpu8086/cpu.h"
#include "cpu8086/lazy_flags.h"
#include "cpu8086/recompiler.h"

namespace cpu8086 {

// Register numbers as the instruction encoding gives them.
enum Reg : uint8_t { AX, CX, DX, BX, SP, BP, SI, DI };
enum SegReg : uint8_t { ES, CS, SS, DS };

// s.r[NO_REG] is always 0: the missing base or index of an address.
constexpr uint8_t NO_REG = 8;

struct State;
struct Op;
// Two ways of going from one op to the next, chosen for the whole core when
// it is built:
//   threaded (the default)  a handler runs its op and, unless the op ends the
//                 block, the ops after it, each calling the next through its
//                 `fn` in tail position; it returns the op after the last one
//                 that ran, so that the caller counts them;
//   switched (CPU8086_SWITCHED_DISPATCH, for hosts where an indirect tail call
//                 costs much more than a jump, as in WebAssembly engines) a
//                 handler runs its op and returns the next one to run, or
//                 END_OF_RUN with State::end set to the op after the last;
//                 one loop over a switch on Op::id (dispatch.cpp) runs them.
// The handlers are the same code either way (go_on and end_run below).
using Handler = const Op* (*)(State&, const Op*);
// What one instruction does; entry<>() in operation.h wraps it into a Handler.
using Body = void (*)(State&, const Op&);

// Operand kinds of Op::ea: 0-7 as the r/m field for memory with a
// displacement (BX+SI ... BX), DIRECT for a 16-bit address, REGISTER for
// mod = 3.
constexpr uint8_t EA_DIRECT = 8;
constexpr uint8_t EA_REGISTER = 9;

// One decoded instruction, its prefixes folded in.
struct Op {
  Handler fn = nullptr;
  uint16_t disp = 0;  // displacement or direct address of the memory operand
  uint16_t imm = 0;   // immediate, relative target, port, vector, RET's count
  uint16_t imm2 = 0;  // segment of a direct far pointer
  uint16_t next = 0;  // offset of the following instruction from the block's start
  uint8_t len = 0;    // bytes, prefixes included
  uint8_t ea = EA_REGISTER;
  uint8_t base = NO_REG, index = NO_REG;  // registers of the address: base + index + disp
  uint8_t seg = DS;   // segment of the memory operand, overrides applied
  uint8_t reg = 0;    // ModR/M reg field, or the register of a one-byte form
  uint8_t rm = 0;     // ModR/M r/m field
  uint8_t rep = 0;    // 0, 0xF2 or 0xF3: the last repeat prefix
  uint8_t opcode = 0;
  // The instructions after this one that fn runs too: fn is then a
  // superinstruction's (superinstructions.h), the ops after it their own.
  uint8_t group = 0;
#if CPU8086_SWITCHED_DISPATCH
  uint16_t id = 0;    // fn's case in the dispatch switch (Cases in dispatch_cases.h)
#endif
};

// Longest chain of blocks run without coming back to the run loop; it bounds
// the host stack a chain may take where calls in tail position are not
// turned into jumps (unoptimised builds), and how late a stop requested from
// another thread is seen. The switched loop takes no stack from block to
// block, and each return to the run loop costs it about a block's work, so
// its chains are longer: 4,096 blocks, well under a millisecond.
// An optimised build without the address sanitizer turns the threaded
// handlers' calls in tail position into jumps, so that a chain takes no stack
// either; its chains are then 256 blocks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CPU8086_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CPU8086_ADDRESS_SANITIZER 1
#endif
#if CPU8086_SWITCHED_DISPATCH
constexpr uint32_t MAX_CHAIN = 4096;
#elif defined(__OPTIMIZE__) && !defined(CPU8086_ADDRESS_SANITIZER)
constexpr uint32_t MAX_CHAIN = 256;
#else
constexpr uint32_t MAX_CHAIN = 16;
#endif

// How the running block ends before its last op (State::leave).
enum Leave : uint8_t {
  STAY = 0,        // go on with the next op
  LEAVE_NEXT = 1,  // leave after this op; ip still holds the block's start
  LEAVE_SET = 2,   // leave after this op; ip is already where execution goes on
};

// Every field starts as initialised here; reset_state() (cpu.cpp) sets them
// so again, and a field added here is reset there too.
struct State {
  uint16_t r[9] = {};
  uint16_t sr[4] = {};
  uint16_t ip = 0;
  LazyFlags flags;

  uint64_t count = 0;
  // Run control. While a block runs, ip holds the ip of its first op; ops
  // find their own from Op::next. An op ends the block early through
  // `leave`, and marks with `uncount` that it did not execute (port I/O
  // without hooks, a push stopped before the stack wraps).
  uint8_t leave = STAY;
  uint32_t uncount = 0;
  // Chaining: a block that ends goes on into the next one, already decoded,
  // while the chain's budget and length allow; the run loop then counts
  // `chained` (the instructions of the blocks left behind) and the ops of
  // the last block from `block_first`.
  const Op* block_first = nullptr;
  uint64_t chain_budget = 0;
  uint64_t chained = 0;
  uint32_t chain_left = 0;
#if CPU8086_SWITCHED_DISPATCH
  const Op* end = nullptr;  // where the ops run by the dispatch loop ended
#endif
  // The first op of a run, which does not stop at its breakpoint.
  const Op* resume_op = nullptr;
  bool stopped = false;
  StopInfo stop;
  std::atomic<bool> stop_requested{false};
  PortHooks* hooks = nullptr;
  bool intercepted[256] = {};
  bool stop_on_stack_wrap = false;

  BlockCache cache;
  Recompiler jit;  // its threshold is a setting that reset() keeps
  Op partial[MAX_PSEUDO_OPS + MAX_BLOCK_OPS + 1];  // the head of a block the budget cuts short, and its exit
  uint8_t mem[MEMORY_SIZE];
};

// ---- registers ----

// The byte registers (AL CL DL BL AH CH DH BH) are read and written through
// their word: a byte store followed by a word load of the same register
// makes the host wait for the store to drain, and compiled code writes AL,
// then reads AX, all the time.
inline unsigned byte_shift(unsigned n) { return (n & 4) << 1; }

inline uint8_t reg8(const State& s, unsigned n) { return static_cast<uint8_t>(s.r[n & 3] >> byte_shift(n)); }

inline void set_reg8(State& s, unsigned n, uint8_t v) {
  uint16_t& w = s.r[n & 3];
  unsigned shift = byte_shift(n);
  w = static_cast<uint16_t>((w & ~(0xFFu << shift)) | static_cast<unsigned>(v) << shift);
}

// ---- memory ----

inline uint32_t lin(const State& s, uint8_t seg, uint16_t off) { return linear(s.sr[seg], off); }

inline uint8_t read8(const State& s, uint32_t address) { return s.mem[address]; }

inline uint16_t read16(const State& s, uint8_t seg, uint16_t off) {
  uint32_t a = lin(s, seg, off);
  if (off != 0xFFFF && a != ADDRESS_MASK) {
    uint16_t v;
    std::memcpy(&v, s.mem + a, 2);
    return v;
  }
  return static_cast<uint16_t>(s.mem[a] | s.mem[lin(s, seg, static_cast<uint16_t>(off + 1))] << 8);
}

inline uint8_t read8(const State& s, uint8_t seg, uint16_t off) { return s.mem[lin(s, seg, off)]; }

// Called when a store hits a byte that decoded code was made from.
void code_written(State& s, uint32_t address);

inline void write8(State& s, uint32_t address, uint8_t v) {
  s.mem[address] = v;
  if (s.cache.holds_code(address)) code_written(s, address);
}

inline void write8(State& s, uint8_t seg, uint16_t off, uint8_t v) { write8(s, lin(s, seg, off), v); }

inline void write16(State& s, uint8_t seg, uint16_t off, uint16_t v) {
  uint32_t a = lin(s, seg, off);
  if (off != 0xFFFF && a != ADDRESS_MASK) {
    std::memcpy(s.mem + a, &v, 2);
    if (s.cache.holds_code_word(a)) [[unlikely]] {
      if (s.cache.holds_code(a)) code_written(s, a);
      if (s.cache.holds_code(a + 1)) code_written(s, a + 1);
    }
    return;
  }
  write8(s, a, static_cast<uint8_t>(v));
  write8(s, lin(s, seg, static_cast<uint16_t>(off + 1)), static_cast<uint8_t>(v >> 8));
}

// ---- stack ----

inline void push(State& s, uint16_t v) {
  s.r[SP] -= 2;
  write16(s, SS, s.r[SP], v);
}

inline uint16_t pop(State& s) {
  uint16_t v = read16(s, SS, s.r[SP]);
  s.r[SP] += 2;
  return v;
}

// ---- effective addresses ----

inline uint16_t ea_offset(const State& s, const Op& op) {
  return static_cast<uint16_t>(s.r[op.base] + s.r[op.index] + op.disp);
}

// The r/m operand: a register when M is false, memory at `off` otherwise.
template <bool W, bool M>
inline uint16_t read_rm(const State& s, const Op& op, uint16_t off) {
  if constexpr (M) {
    if constexpr (W) return read16(s, op.seg, off);
    else return read8(s, op.seg, off);
  } else {
    if constexpr (W) return s.r[op.rm];
    else return reg8(s, op.rm);
  }
}

template <bool W, bool M>
inline void write_rm(State& s, const Op& op, uint16_t off, uint16_t v) {
  if constexpr (M) {
    if constexpr (W) write16(s, op.seg, off, v);
    else write8(s, op.seg, off, static_cast<uint8_t>(v));
  } else {
    if constexpr (W) s.r[op.rm] = v;
    else set_reg8(s, op.rm, static_cast<uint8_t>(v));
  }
}

template <bool M>
inline uint16_t rm_offset(const State& s, const Op& op) {
  if constexpr (M) return ea_offset(s, op);
  else return 0;
}

template <bool W>
inline uint16_t read_reg(State& s, unsigned n) {
  if constexpr (W) return s.r[n];
  else return reg8(s, n);
}

template <bool W>
inline void write_reg(State& s, unsigned n, uint16_t v) {
  if constexpr (W) s.r[n] = v;
  else set_reg8(s, n, static_cast<uint8_t>(v));
}

// ---- run control ----
// While a block runs these give an op its own addresses; once an op has
// set ip itself (LEAVE_SET) they no longer apply.

// Where the instruction after `op` begins.
inline uint16_t next_ip(const State& s, const Op& op) { return static_cast<uint16_t>(s.ip + op.next); }
// Where `op` begins (its first prefix).
inline uint16_t this_ip(const State& s, const Op& op) { return static_cast<uint16_t>(s.ip + op.next - op.len); }

// Leave the block after this op, going on at `ip`.
inline void leave_to(State& s, uint16_t ip) {
  s.ip = ip;
  s.leave = LEAVE_SET;
}

inline void stop_run(State& s, const Op& op, Stop reason, uint16_t resume_ip, uint8_t vector = 0) {
  s.stopped = true;
  s.stop = StopInfo{reason, vector, s.sr[CS], this_ip(s, op)};
  leave_to(s, resume_ip);
}

// ---- stack wrap ----
// Pushing `bytes` from an SP below them takes SP around its segment. The
// 8086 does so silently; a host that asked for Stop::STACK_WRAP gets the run
// stopped at the instruction instead, with nothing pushed. Handlers call this
// before any of their pushes and return when it is true; on the hot path it
// costs the one compare of SP.
inline bool stack_would_wrap(State& s, const Op& op, uint16_t bytes) {
  if (s.r[SP] >= bytes) [[likely]] return false;
  if (!s.stop_on_stack_wrap) return false;
  stop_run(s, op, Stop::STACK_WRAP, this_ip(s, op));
  s.uncount = 1;
  return true;
}

// Bytes an interrupt entry pushes: FLAGS, CS, IP.
constexpr uint16_t INTERRUPT_FRAME = 6;

// An interrupt raised by `op` that goes through the vector table would wrap
// the stack (and the run has stopped at `op`).
inline bool interrupt_would_wrap(State& s, const Op& op, uint8_t vector) {
  return !s.intercepted[vector] && stack_would_wrap(s, op, INTERRUPT_FRAME);
}

// The hardware's interrupt entry through the vector table; ip must be the
// address to return to.
void enter_interrupt(State& s, uint8_t vector);
// An interrupt raised by `op`, returning past it: the host gets it when it
// intercepts the vector, the vector table otherwise.
void raise_interrupt(State& s, const Op& op, uint8_t vector);

// ---- threading ----

#if CPU8086_SWITCHED_DISPATCH
// Runs ops from `first` until one ends the run; returns the op after the
// last (dispatch.cpp; a pointer, for the reason given there).
extern const Op* (*volatile const run_ops)(State& s, const Op* first);

// An op of its own case, which leaves the dispatch loop: the loop then asks
// nothing of the op a handler returns, not even whether it is null.
extern const Op END_OF_RUN;

inline const Op* go_on(State&, const Op* op) { return op; }
inline const Op* end_run(State& s, const Op* end) {
  s.end = end;
  return &END_OF_RUN;
}
#else
// The ops from `op` on run now, in tail position.
inline const Op* go_on(State& s, const Op* op) { return op->fn(s, op); }
// The run ends before `end`.
inline const Op* end_run(State&, const Op* end) { return end; }
inline const Op* run_ops(State& s, const Op* first) { return first->fn(s, first); }
#endif

// An op that cannot end the block (it stores nothing, raises nothing): runs,
// then the next op.
template <Body B>
const Op* thread(State& s, const Op* op) {
  B(s, *op);
  return go_on(s, op + 1);
}

// An op that may end the block (a store may hit decoded code; an interrupt,
// a stop or a taken branch leaves): runs, then the next op unless it asked
// to leave.
template <Body B>
const Op* thread_checked(State& s, const Op* op) {
  B(s, *op);
  if (s.leave != STAY) [[unlikely]] {
    if (s.leave == LEAVE_NEXT) s.ip = next_ip(s, *op);
    return end_run(s, op + 1);
  }
  return go_on(s, op + 1);
}

// The current block has run up to `end` (exclusive) and ip is where
// execution goes on: runs the block there if it is decoded, fits the budget
// and the chain may grow; else returns `end` to the run loop. Inlined into
// every handler that ends a block, however many of them one unit holds.
[[gnu::always_inline]] inline const Op* next_block(State& s, const Op* end) {
  if (s.chain_left == 0 || s.stopped) return end_run(s, end);
  uint32_t count;
  // While a chain may grow, `end` is an op of the arena (run_blocks).
  const Op* first = s.cache.find_from(static_cast<size_t>(end - s.cache.arena()), s.sr[CS], s.ip, count);
  if (!first || count > s.chain_budget) return end_run(s, end);
  s.chained += static_cast<uint64_t>(end - s.block_first);
  s.chain_budget -= count;
  --s.chain_left;
  s.block_first = first;
  s.leave = STAY;
  return go_on(s, first);
}

// A side exit (conditional jump, LOOP, JCXZ): B returns true when it jumps,
// having set ip; the block goes on otherwise.
template <bool (*B)(State&, const Op&)>
const Op* side_exit(State& s, const Op* op) {
  if (B(s, *op)) return next_block(s, op + 1);
  return go_on(s, op + 1);
}

// An op that ends its block: it sets ip itself.
template <Body B>
const Op* finish(State& s, const Op* op) {
  B(s, *op);
  return next_block(s, op + 1);
}

// After the last op of a block that did not end in a transfer: moves ip
// past the block (Op::next of this op is the block's length).
inline const Op* fall_out(State& s, const Op* op) {
  s.ip = next_ip(s, *op);
  return next_block(s, op);
}

// ---- pseudo-ops ----
// Ops of no bytes (Op::len 0) that a block may begin with (block_cache.h).
// Each moves block_first past itself, so that it counts as no instruction.

// A breakpoint at the block's first instruction: the run stops before it,
// unless the run began with this op.
inline const Op* break_before(State& s, const Op* op) {
  if (op != s.resume_op) {
    s.stopped = true;
    s.stop = StopInfo{Stop::BREAKPOINT, 0, s.sr[CS], s.ip};
    return end_run(s, op);
  }
  s.resume_op = nullptr;  // the run may come back to it
  s.block_first = op + 1;
  return go_on(s, op + 1);
}

// One more entry into the block, for the profile (Op::imm: this op's arena index).
inline const Op* count_entry(State& s, const Op* op) {
  s.cache.count_entry(op->imm);
  s.block_first = op + 1;
  return go_on(s, op + 1);
}

// The op that ends a block of `bytes` bytes with fall_out, and the pseudo-ops.
Op exit_op(uint32_t bytes);
Op break_op();
Op count_op(uint16_t arena_index);

}  // namespace cpu8086
