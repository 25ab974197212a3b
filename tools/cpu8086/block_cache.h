// Decoded code, kept per linear address. A block is a run of instructions
// decoded once, ending at a control transfer or after MAX_BLOCK_OPS, and
// followed by an op that moves ip past it; it is found again by the linear
// address of its first byte. Every byte a block was
// decoded from is marked in a bitmap, so the store path sees with one bit
// test whether it hits decoded code; such a store drops the blocks made from
// that byte. When the arena of decoded instructions is full, all of it is
// dropped and decoding starts afresh.
//
// The cache also keeps what changes how blocks are cut:
//  - breakpoints: a block ends before an instruction at a breakpoint, and a
//    block that begins at one starts with a pseudo-op that stops the run
//    (break_before in state.h);
//  - watches: a watched byte is marked in the bitmap of code bytes too, so
//    that a store into it takes the path of a store into code, which then
//    stops the run (code_written in block_cache.cpp);
//  - the profile: while on, every block starts with a pseudo-op that counts
//    its entries (count_entry), a conditional jump ends its block, so that a
//    block runs whole unless it is left early, and what did not run of a
//    block left early is taken off (uncounted_from). A block's entries go to
//    the count of every one of its instructions when it is dropped or the
//    profile is read.
// A block also keeps how often the run loop and translated code entered it
// and its host code once the recompiler has made some (recompiler.h); a
// block dropped takes its code out of reach with it.
// Pseudo-ops have no bytes (Op::len 0) and count as no instruction.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "cpu8086/cpu.h"

namespace cpu8086 {

struct Op;
struct State;

constexpr uint32_t MAX_BLOCK_OPS = 64;
// The pseudo-ops a block may start with: a breakpoint's, the profile's.
constexpr uint32_t MAX_PSEUDO_OPS = 2;

struct Block {
  uint32_t start = 0;   // linear address of the first byte
  uint32_t first = 0;   // index of the first op in the arena (pseudo-ops included)
  uint16_t bytes = 0;   // bytes decoded, from `start`
  uint16_t count = 0;   // instructions
  uint8_t pseudo = 0;   // pseudo-ops before them
  bool live = false;
  uint32_t heat = 0;             // entries counted towards translation
  const void* code = nullptr;    // host code of the whole block, once translated
};

class BlockCache {
 public:
  BlockCache();
  ~BlockCache();

  bool holds_code(uint32_t address) const { return code_bits_[address >> 3] & (1u << (address & 7)); }
  // Either of the bytes at address and address + 1 (address < FFFFFh).
  bool holds_code_word(uint32_t address) const {
    uint16_t bits;
    std::memcpy(&bits, &code_bits_[address >> 3], 2);
    return (bits >> (address & 7)) & 3;
  }

  // The block that begins at cs:ip, decoded now if need be; `count` is its
  // number of instructions (the op after them moves ip past the block). Its
  // ops stay valid until the next call, whatever is dropped meanwhile.
  const Op* block_at(State& s, uint16_t cs, uint16_t ip, uint32_t& count) {
    const Op* found = find(cs, ip, count);
    return found ? found : decode_block(s, cs, ip, count);
  }

  // The block that begins at cs:ip if it is decoded already, else null.
  // Inlined into every handler that ends a block.
  [[gnu::always_inline]] const Op* find(uint16_t cs, uint16_t ip, uint32_t& count) const {
    uint32_t index = index_[linear(cs, ip)];
    if (index == 0) return nullptr;
    const Block& b = blocks_[index - 1];
    // Good from any cs:ip unless its bytes would now wrap at the end of the
    // segment.
    if (ip + b.bytes > 0x10000) return nullptr;
    count = b.count;
    return &arena_[b.first];
  }

  // find() for the run leaving its block before the op of the arena at
  // index `at`: the block it went to from there last time, while no block
  // has been dropped since and it goes to the same cs:ip, else find()'s,
  // which is then kept for next time. Inlined into every handler that ends
  // a block.
  const Op* arena() const { return arena_.get(); }
  [[gnu::always_inline]] const Op* find_from(size_t at, uint16_t cs, uint16_t ip, uint32_t& count) {
    Link& link = links_[at];
    if (link.retired == retired_ && link.ip == ip && link.cs == cs) [[likely]] {
      count = link.count;
      return link.first;
    }
    const Op* first = find(cs, ip, count);
    if (first) link = Link{first, retired_, cs, ip, static_cast<uint16_t>(count)};
    return first;
  }

  // An instruction whose bytes wrap at 64 KB, decoded for one run and never
  // cached (so it is not chained into or out of).
  bool is_single(const Op* ops) const { return ops == single_.get(); }

  // Drops every block made from `address`.
  void drop_blocks_at(uint32_t address);
  // Drops every block: the cache as constructed, breakpoints and profile kept.
  void drop_all();
  // Drops every block made from any byte of [start, start + size), a range
  // that does not wrap at 1 MB; pages holding no code cost one look each.
  void drop_blocks_in(uint32_t start, uint32_t size);

  // ---- for the recompiler ----
  // The block whose ops `first` heads (count instructions, no pseudo-ops).
  Block& block_of(const Op* first, uint32_t count);
  // The tables that translated code reads: the block index by linear
  // address, the blocks, the bitmap of code bytes. Their addresses are fixed
  // for the cache's life.
  const uint32_t* index_table() const { return index_.get(); }
  const Block* block_table() const { return blocks_.data(); }
  const uint8_t* code_bitmap() const { return code_bits_.get(); }
  // How often every block was dropped at once: host code made before the
  // last time is reached by no block.
  uint64_t drops() const { return drops_; }
  // Every block forgets its host code (the recompiler dropped it).
  void forget_translations();

  // ---- breakpoints ----
  void set_breakpoint(uint32_t address, bool on);
  void clear_breakpoints();
  bool breakpoint_at(uint32_t address) const {
    return breakpoints_ != 0 && (break_bits_[address >> 3] & (1u << (address & 7)));
  }

  // ---- watches ----
  void set_watch(uint32_t address, uint32_t size, bool on);
  void clear_watches();
  bool watched(uint32_t address) const {
    return watches_ != 0 && (watch_bits_[address >> 3] & (1u << (address & 7)));
  }

  // ---- profile ----
  bool profiling() const { return profiling_; }
  // Turning the profile on or off drops every block; on, it starts at zero.
  void set_profiling(bool on);
  // One more entry into the block whose count_entry op has arena index `at`.
  void count_entry(uint16_t at) { ++entries_[at]; }
  // The instructions of a block from `op` (an op of the arena) to its end
  // did not run after all.
  void uncounted_from(const Op* op);
  // The instruction at `address` ran `times` more times.
  void count_at(uint32_t address, uint64_t times) { counts_[address] += times; }
  // Every address with a count, in order, and its count.
  std::vector<ProfileCount> profile();

 private:
  static constexpr uint32_t PAGE_BITS = 8;
  static constexpr uint32_t PAGES = MEMORY_SIZE >> PAGE_BITS;
  static constexpr uint32_t ARENA_OPS = 1u << 16;
  static constexpr uint32_t MAX_BLOCKS = 1u << 14;

  const Op* decode_block(State& s, uint16_t cs, uint16_t ip, uint32_t& count);
  void mark_block(uint32_t index);
  void rebuild_page(uint32_t page);
  void retire(Block& b);  // b is dropped: no longer found, its entries counted
  void add_entries(Block& b);
  void mark_watches(uint32_t first_byte, uint32_t bytes);  // of the bitmap, from watch_bits_

  struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
  };
  // Allocated zeroed by calloc, so untouched parts cost no resident memory.
  std::unique_ptr<uint32_t[], FreeDeleter> index_;  // per linear address: block index + 1, or 0
  std::unique_ptr<uint8_t[], FreeDeleter> code_bits_;  // one spare byte for holds_code_word
  std::vector<std::vector<uint32_t>> page_blocks_;
  std::vector<Block> blocks_;
  std::unique_ptr<Op[], FreeDeleter> arena_;  // calloc too: Op is an aggregate, filled by assignment
  uint32_t arena_used_ = 0;
  uint64_t drops_ = 0;
  // Where the run went from each op of the arena when it left its block
  // before it, while `retired` is retired_, the number of blocks dropped
  // so far (which starts at 1, so that a link of zeros holds nothing).
  struct Link {
    const Op* first = nullptr;
    uint64_t retired = 0;
    uint16_t cs = 0, ip = 0, count = 0;
  };
  std::unique_ptr<Link[], FreeDeleter> links_;  // calloc too
  uint64_t retired_ = 1;
  // An instruction whose bytes wrap at 64 KB, never cached: a breakpoint's
  // pseudo-op, the instruction, its exit.
  std::unique_ptr<Op[]> single_;

  std::unique_ptr<uint8_t[], FreeDeleter> break_bits_;  // per linear address, once one is set
  uint32_t breakpoints_ = 0;

  std::unique_ptr<uint8_t[], FreeDeleter> watch_bits_;  // per linear address, once one is set
  uint32_t watches_ = 0;

  bool profiling_ = false;
  std::unique_ptr<uint64_t[], FreeDeleter> entries_;  // per arena op: entries of the block it heads
  std::unique_ptr<uint64_t[], FreeDeleter> counts_;   // per linear address
};

}  // namespace cpu8086
