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

namespace cpu8086 {

// Register numbers as the instruction encoding gives them.
enum Reg : uint8_t { AX, CX, DX, BX, SP, BP, SI, DI };
enum SegReg : uint8_t { ES, CS, SS, DS };

struct State;
struct Op;
using Handler = void (*)(State&, const Op&);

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
  uint8_t len = 0;    // bytes, prefixes included
  uint8_t ea = EA_REGISTER;
  uint8_t seg = DS;   // segment of the memory operand, overrides applied
  uint8_t reg = 0;    // ModR/M reg field, or the register of a one-byte form
  uint8_t rm = 0;     // ModR/M r/m field
  uint8_t rep = 0;    // 0, 0xF2 or 0xF3: the last repeat prefix
  uint8_t opcode = 0;
};

struct State {
  uint16_t r[8] = {};
  uint16_t sr[4] = {};
  uint16_t ip = 0;
  LazyFlags flags;

  uint64_t count = 0;
  // Run control: the executor runs `ops_left` ops of the current block; a
  // handler ends the block after itself by setting it to 1, and marks with
  // `uncount` that it did not execute (port I/O without hooks).
  uint32_t ops_left = 0;
  uint32_t uncount = 0;
  bool stopped = false;
  StopInfo stop;
  std::atomic<bool> stop_requested{false};
  PortHooks* hooks = nullptr;
  bool intercepted[256] = {};

  BlockCache cache;
  uint8_t mem[MEMORY_SIZE];
};

// ---- registers ----

inline uint8_t& reg8(State& s, unsigned n) {
  return reinterpret_cast<uint8_t*>(s.r)[((n & 3) << 1) | ((n >> 2) & 1)];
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
  write8(s, lin(s, seg, off), static_cast<uint8_t>(v));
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
  switch (op.ea) {
    case 0: return static_cast<uint16_t>(s.r[BX] + s.r[SI] + op.disp);
    case 1: return static_cast<uint16_t>(s.r[BX] + s.r[DI] + op.disp);
    case 2: return static_cast<uint16_t>(s.r[BP] + s.r[SI] + op.disp);
    case 3: return static_cast<uint16_t>(s.r[BP] + s.r[DI] + op.disp);
    case 4: return static_cast<uint16_t>(s.r[SI] + op.disp);
    case 5: return static_cast<uint16_t>(s.r[DI] + op.disp);
    case 6: return static_cast<uint16_t>(s.r[BP] + op.disp);
    case 7: return static_cast<uint16_t>(s.r[BX] + op.disp);
    default: return op.disp;
  }
}

// The r/m operand: a register when M is false, memory at `off` otherwise.
template <bool W, bool M>
inline uint16_t read_rm(const State& s, const Op& op, uint16_t off) {
  if constexpr (M) {
    if constexpr (W) return read16(s, op.seg, off);
    else return read8(s, op.seg, off);
  } else {
    if constexpr (W) return s.r[op.rm];
    else return reinterpret_cast<const uint8_t*>(s.r)[((op.rm & 3) << 1) | ((op.rm >> 2) & 1)];
  }
}

template <bool W, bool M>
inline void write_rm(State& s, const Op& op, uint16_t off, uint16_t v) {
  if constexpr (M) {
    if constexpr (W) write16(s, op.seg, off, v);
    else write8(s, op.seg, off, static_cast<uint8_t>(v));
  } else {
    if constexpr (W) s.r[op.rm] = v;
    else reg8(s, op.rm) = static_cast<uint8_t>(v);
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
  else reg8(s, n) = static_cast<uint8_t>(v);
}

// ---- run control ----

// Where the current instruction began (its first prefix), once ip is past it.
inline uint16_t start_ip(const State& s, const Op& op) { return static_cast<uint16_t>(s.ip - op.len); }

inline void end_block(State& s) { s.ops_left = 1; }

inline void stop_run(State& s, Stop reason, uint16_t at_ip, uint8_t vector = 0) {
  s.stopped = true;
  s.stop = StopInfo{reason, vector, s.sr[CS], at_ip};
  end_block(s);
}

// The hardware's interrupt entry through the vector table.
void enter_interrupt(State& s, uint8_t vector);
// An interrupt raised by the instruction `op` (ip already past it): the host
// gets it when it intercepts the vector, the vector table otherwise.
void raise_interrupt(State& s, const Op& op, uint8_t vector);

}  // namespace cpu8086
