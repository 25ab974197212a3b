// The Cpu facade: the host's view of the state, and the run loop. The loop
// takes the block at CS:IP from the cache, runs as many of its ops as the
// budget allows through their handler pointers, and counts what ran; budget
// and stop requests are looked at once per block.
#include "cpu8086/cpu.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "cpu8086/decoder.h"
#include "cpu8086/state.h"

namespace cpu8086 {

// The facade's handle on the state (declared opaque in cpu.h).
struct Cpu::State : cpu8086::State {};

Cpu::Cpu() : state_(std::make_unique<State>()) {}
Cpu::~Cpu() = default;

// Every field of State as its initialisers give it.
static void reset_state(cpu8086::State& s) {
  std::fill(std::begin(s.r), std::end(s.r), uint16_t{0});
  std::fill(std::begin(s.sr), std::end(s.sr), uint16_t{0});
  s.ip = 0;
  s.flags = LazyFlags{};
  s.count = 0;
  s.leave = STAY;
  s.uncount = 0;
  s.block_first = nullptr;
  s.chain_budget = 0;
  s.chained = 0;
  s.chain_left = 0;
#if CPU8086_SWITCHED_DISPATCH
  s.end = nullptr;
#endif
  s.resume_op = nullptr;
  s.stopped = false;
  s.stop = StopInfo{};
  s.stop_requested.store(false, std::memory_order_relaxed);
  s.hooks = nullptr;
  std::fill(std::begin(s.intercepted), std::end(s.intercepted), false);
  s.stop_on_stack_wrap = false;
  s.cache.clear_breakpoints();
  s.cache.clear_watches();
  s.cache.set_profiling(false);
  s.cache.drop_all();
  std::fill(std::begin(s.partial), std::end(s.partial), Op{});
  std::memset(s.mem, 0, sizeof s.mem);
}

void Cpu::reset() { reset_state(*state_); }

Registers Cpu::registers() const {
  const cpu8086::State& s = *state_;
  Registers r;
  r.ax = s.r[AX], r.bx = s.r[BX], r.cx = s.r[CX], r.dx = s.r[DX];
  r.sp = s.r[SP], r.bp = s.r[BP], r.si = s.r[SI], r.di = s.r[DI];
  r.cs = s.sr[CS], r.ds = s.sr[DS], r.es = s.sr[ES], r.ss = s.sr[SS];
  r.ip = s.ip;
  r.flags = flags_word(s.flags);
  return r;
}

void Cpu::set_registers(const Registers& r) {
  cpu8086::State& s = *state_;
  s.r[AX] = r.ax, s.r[BX] = r.bx, s.r[CX] = r.cx, s.r[DX] = r.dx;
  s.r[SP] = r.sp, s.r[BP] = r.bp, s.r[SI] = r.si, s.r[DI] = r.di;
  s.sr[CS] = r.cs, s.sr[DS] = r.ds, s.sr[ES] = r.es, s.sr[SS] = r.ss;
  s.ip = r.ip;
  set_flags_word(s.flags, r.flags);
}

uint8_t Cpu::peek(uint32_t address) const { return state_->mem[address & ADDRESS_MASK]; }

// Calls visit(address, offset, length) for the pieces of `size` bytes from
// `address` that do not wrap at 1 MB, in order; `offset` counts from the
// first byte. Past 1 MB in all, only the last MEMORY_SIZE bytes are visited:
// they are what a byte-wise copy would leave.
template <typename Visit>
static void for_each_piece(uint32_t address, size_t size, Visit visit) {
  size_t offset = size > MEMORY_SIZE ? size - MEMORY_SIZE : 0;
  address = static_cast<uint32_t>((address + offset) & ADDRESS_MASK);
  while (offset < size) {
    uint32_t length = static_cast<uint32_t>(std::min<size_t>(size - offset, MEMORY_SIZE - address));
    visit(address, offset, length);
    offset += length;
    address = 0;
  }
}

void Cpu::load(uint32_t address, void* buffer, size_t size) const {
  auto* out = static_cast<uint8_t*>(buffer);
  for (size_t i = 0; i < size; ++i) out[i] = state_->mem[(address + i) & ADDRESS_MASK];
}

void Cpu::store(uint32_t address, const void* buffer, size_t size) {
  cpu8086::State& s = *state_;
  const auto* in = static_cast<const uint8_t*>(buffer);
  for_each_piece(address & ADDRESS_MASK, size, [&](uint32_t at, size_t offset, uint32_t length) {
    std::memcpy(s.mem + at, in + offset, length);
    s.cache.drop_blocks_in(at, length);
  });
}

void Cpu::invalidate(uint32_t address, size_t size) {
  cpu8086::State& s = *state_;
  for_each_piece(address & ADDRESS_MASK, size,
                 [&](uint32_t at, size_t, uint32_t length) { s.cache.drop_blocks_in(at, length); });
}

const uint8_t* Cpu::memory() const { return state_->mem; }

void Cpu::intercept(uint8_t vector, bool on) { state_->intercepted[vector] = on; }

bool Cpu::enter_interrupt(uint8_t vector) {
  cpu8086::State& s = *state_;
  if (s.stop_on_stack_wrap && s.r[SP] < INTERRUPT_FRAME) return false;
  cpu8086::enter_interrupt(s, vector);
  return true;
}

void Cpu::stop_on_stack_wrap(bool on) { state_->stop_on_stack_wrap = on; }

void Cpu::set_port_hooks(PortHooks* hooks) { state_->hooks = hooks; }

// The profile's correction for the last block a run went through: the ops
// from `end` (the op after the last that ran) to the block's end did not
// run. Every other block of a chain ran whole (conditional jumps end blocks
// while the profile is on). An instruction decoded for one run (its bytes
// wrap at 64 KB) is counted here, at `start`.
static void count_last_block(State& s, const Op* block, const Op* ran, const Op* end, uint64_t done,
                             uint32_t start) {
  if (s.cache.is_single(block)) {
    s.cache.count_at(start, done);
    return;
  }
  const Op* unrun = end - s.uncount;
  if (ran == s.partial) unrun = block + (unrun - s.partial);
  if (unrun->len != 0) s.cache.uncounted_from(unrun);
}

// Host code runs the block when the recompiler has translated it or it has
// now grown hot. Blocks that begin with a pseudo-op (at a breakpoint, or
// all of them while the profile is on) and an instruction decoded for one
// run stay interpreted.
static bool run_translated(State& s, const Op* first, uint32_t count, uint64_t budget, uint64_t& done) {
  if (!s.jit.on() || first[0].len == 0 || s.cache.is_single(first)) return false;
  if (budget < count) return s.jit.heads() && s.jit.run_head(s, first, budget, done);
  Block& b = s.cache.block_of(first, count);
  return (b.code || s.jit.hot(b.heat)) && s.jit.run(s, b, first, count, budget, done);
}

// Runs the block at `first` of `count` instructions, at most `budget` of
// them: all of it in place (and the blocks it chains into), or a copy of its
// head with an exit after the budget's last op. `resuming`: the run begins
// here, and does not stop at a breakpoint on the block's first instruction.
// Returns the number of instructions executed.
static uint64_t run_blocks(State& s, const Op* first, uint32_t count, uint64_t budget, bool resuming) {
  uint64_t translated = 0;
  if (run_translated(s, first, count, budget, translated)) return translated;
  const Op* block = first;
  if (budget < count) {
    uint32_t pseudo = 0;
    while (first[pseudo].len == 0) ++pseudo;
    std::copy(first, first + pseudo + budget, s.partial);
    s.partial[pseudo + budget] = exit_op(first[pseudo + budget - 1].next);
    // A group that runs past the budget's last op runs its instructions one by one.
    for (uint32_t i = 0; i < budget; ++i) {
      Op& op = s.partial[pseudo + i];
      if (i + op.group >= budget) ungroup(op);
    }
    first = s.partial;
    s.chain_left = 0;
    s.chain_budget = 0;
  } else if (s.cache.is_single(first)) {
    s.chain_left = 0;
    s.chain_budget = 0;
  } else {
    s.chain_left = MAX_CHAIN;
    s.chain_budget = budget - count;
  }
  s.resume_op = resuming ? first : nullptr;
  s.leave = STAY;
  s.uncount = 0;
  s.chained = 0;
  s.block_first = first;
  uint32_t start = linear(s.sr[CS], s.ip);
  const Op* end = run_ops(s, first);
  uint64_t done = s.chained + static_cast<uint64_t>(end - s.block_first) - s.uncount;
  if (s.cache.profiling()) [[unlikely]]
    count_last_block(s, block, first, end, done, start);
  return done;
}

StopInfo Cpu::run(uint64_t budget) {
  cpu8086::State& s = *state_;
  s.stopped = false;
  bool resuming = true;
  uint64_t executed = 0;
  while (budget != 0) {
    if (s.stop_requested.load(std::memory_order_relaxed) &&
        s.stop_requested.exchange(false, std::memory_order_relaxed)) {
      return StopInfo{Stop::REQUESTED, 0, s.sr[CS], s.ip};
    }
    uint32_t count = 0;
    const Op* first = s.cache.block_at(s, s.sr[CS], s.ip, count);
    uint64_t done = run_blocks(s, first, count, budget, resuming);
    resuming = false;
    s.count += done;
    executed += done;
    budget -= done;
    if (s.stopped) {
      if (s.stop.reason == Stop::WATCH) s.stop.at_cs = s.sr[CS], s.stop.at_ip = s.ip;
      return s.stop;
    }
  }
  if (executed != 0 && s.cache.breakpoint_at(linear(s.sr[CS], s.ip)))
    return StopInfo{Stop::BREAKPOINT, 0, s.sr[CS], s.ip};
  return StopInfo{Stop::BUDGET, 0, s.sr[CS], s.ip};
}

void Cpu::set_breakpoint(uint32_t linear, bool on) { state_->cache.set_breakpoint(linear, on); }

void Cpu::clear_breakpoints() { state_->cache.clear_breakpoints(); }

void Cpu::set_watch(uint32_t linear, uint32_t size, bool on) { state_->cache.set_watch(linear, size, on); }

void Cpu::clear_watches() { state_->cache.clear_watches(); }

void Cpu::set_profiling(bool on) { state_->cache.set_profiling(on); }

std::vector<ProfileCount> Cpu::profile() { return state_->cache.profile(); }

void Cpu::request_stop() { state_->stop_requested.store(true, std::memory_order_relaxed); }

uint64_t Cpu::instructions() const { return state_->count; }

void Cpu::translate_after(uint32_t entries) { state_->jit.set_threshold(entries); }

uint32_t Cpu::translation_threshold() const { return state_->jit.threshold(); }

bool Cpu::recompiles() { return Recompiler::AVAILABLE; }

uint64_t Cpu::translations() const { return state_->jit.translations(); }

void Cpu::limit_translated_code(size_t bytes) { state_->jit.set_code_limit(bytes); }

}  // namespace cpu8086
