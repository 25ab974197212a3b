// The recompiler: blocks of decoded code that have run often, translated
// into host code: x86-64 code in the threaded core (recompiler.cpp),
// WebAssembly functions in the switched core of the WebAssembly build
// (recompiler_wasm.cpp). The frequent instructions of the compiler's output
// are inlined (moves, the stack, the ALU, INC/DEC, shifts by 1, near jumps,
// calls and returns, a compare fused with its conditional jump), each
// behind guards that send the rare case (a store into decoded code or a
// watched byte, a word across the end of a segment or of memory, a push
// that would wrap SP) to the op's interpreter handler; every other op calls
// its handler. A translated block runs only when the remaining budget
// covers it whole, goes on into the next translated block, and leaves as
// the interpreter does (after a store into code, at a stop), so a run
// executes and counts exactly what the interpreter would.
//
// Without the host library, on a host that is neither, or in the native
// switched core, run() always declines and the core interprets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cpu8086 {

struct Block;
struct State;
struct Op;

class Recompiler {
 public:
  static constexpr uint32_t NEVER = UINT32_MAX;
  // Whether the core is built with it.
  static const bool AVAILABLE;

  // The threshold starts from the environment variable
  // CPU8086_TRANSLATE_AFTER (a number of entries, or "never"), else the
  // built-in default.
  Recompiler();
  ~Recompiler();
  Recompiler(const Recompiler&) = delete;
  Recompiler& operator=(const Recompiler&) = delete;

  // Entries into a block before it is translated. 0 translates every block
  // on its first entry, and the head of a block that the budget cuts short
  // too (for one run), so that all code goes through the translator; NEVER
  // turns the recompiler off.
  void set_threshold(uint32_t entries);
  uint32_t threshold() const { return threshold_; }
  // Blocks translated whole so far.
  uint64_t translations() const { return translations_; }

  // Translated code kept at most (in bytes, as each translator counts it);
  // past it, all of it is dropped and made again.
  static constexpr size_t CODE_LIMIT = size_t{16} << 20;
  void set_code_limit(size_t bytes) { code_limit_ = bytes; }

  bool on() const { return threshold_ != NEVER; }
  // One more entry into a block of `heat` entries so far: whether it is now
  // to be translated.
  bool hot(uint32_t& heat) const { return ++heat > threshold_; }
  // Whether the head of a block that the budget cuts short is translated too.
  bool heads() const { return threshold_ == 0; }

  // Runs block `b` (its ops from `first`, `count` instructions) and what it
  // chains into, within `budget` instructions, as host code, translating it
  // first if need be; `done` is then the number executed. Returns false,
  // having run nothing, when it cannot be translated.
  bool run(State& s, Block& b, const Op* first, uint32_t count, uint64_t budget, uint64_t& done);
  // Runs the first `budget` ops from `first` as host code made for this run.
  bool run_head(State& s, const Op* first, uint64_t budget, uint64_t& done);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  uint32_t threshold_;
  uint64_t translations_ = 0;
  size_t code_limit_ = CODE_LIMIT;
};

// The threshold CPU8086_TRANSLATE_AFTER sets (a number of entries, or
// "never"); `otherwise` where it is unset or not one of those.
uint32_t threshold_from_environment(uint32_t otherwise);

}  // namespace cpu8086
