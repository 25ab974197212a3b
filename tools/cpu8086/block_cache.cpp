// Blocks of decoded code, their index by linear address, and the bitmap of
// bytes they were decoded from (see block_cache.h).
#include "cpu8086/block_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "cpu8086/decoder.h"
#include "cpu8086/state.h"

namespace cpu8086 {

BlockCache::BlockCache()
    : index_(static_cast<uint32_t*>(std::calloc(MEMORY_SIZE, sizeof(uint32_t)))),
      code_bits_(static_cast<uint8_t*>(std::calloc(MEMORY_SIZE / 8 + 1, 1))),
      page_blocks_(PAGES),
      arena_(static_cast<Op*>(std::calloc(ARENA_OPS, sizeof(Op)))),
      links_(static_cast<Link*>(std::calloc(ARENA_OPS, sizeof(Link)))),
      single_(new Op[3]) {
  if (!index_ || !code_bits_ || !arena_ || !links_) throw std::bad_alloc();
  blocks_.reserve(MAX_BLOCKS);
}

BlockCache::~BlockCache() = default;

const Op* BlockCache::decode_block(State& s, uint16_t cs, uint16_t ip, uint32_t& count) {
  if (arena_used_ + MAX_PSEUDO_OPS + MAX_BLOCK_OPS + 1 > ARENA_OPS || blocks_.size() == MAX_BLOCKS) drop_all();
  uint32_t start = linear(cs, ip);
  Op* ops = &arena_[arena_used_];
  uint32_t pseudo = 0;
  if (breakpoint_at(start)) ops[pseudo++] = break_op();
  if (profiling_) {
    ops[pseudo] = count_op(static_cast<uint16_t>(arena_used_ + pseudo));
    entries_[arena_used_ + pseudo++] = 0;
  }
  uint32_t n = 0, bytes = 0;
  while (n < MAX_BLOCK_OPS) {
    if (n > 0 && breakpoint_at(linear(cs, static_cast<uint16_t>(ip + bytes)))) break;
    Op op;
    Leaves leaves = decode(s, cs, static_cast<uint16_t>(ip + bytes), op);
    op.next = static_cast<uint16_t>(bytes + op.len);
    if (ip + bytes + op.len > 0x10000) {
      if (n == 0) {  // wraps within the segment: decode it each time
        uint32_t at = 0;
        if (breakpoint_at(start)) single_[at++] = break_op();
        single_[at++] = op;
        single_[at] = exit_op(op.len);
        count = 1;
        return single_.get();
      }
      break;
    }
    ops[pseudo + n++] = op;
    bytes += op.len;
    if (leaves == Leaves::ALWAYS || (profiling_ && leaves == Leaves::ON_BRANCH)) break;
  }
  fuse_block(ops + pseudo, n);
  Block b;
  b.start = start;
  b.first = arena_used_;
  b.bytes = static_cast<uint16_t>(bytes);
  b.count = static_cast<uint16_t>(n);
  b.pseudo = static_cast<uint8_t>(pseudo);
  b.live = true;
  uint32_t old = index_[start];
  if (old != 0) retire(blocks_[old - 1]);  // replaced: wrapped at its old cs:ip
  blocks_.push_back(b);
  uint32_t index = static_cast<uint32_t>(blocks_.size());
  index_[start] = index;
  ops[pseudo + n] = exit_op(bytes);
  ops[pseudo + n].imm = static_cast<uint16_t>(index - 1);  // uncounted_from finds the block by it
  arena_used_ += pseudo + n + 1;
  mark_block(index - 1);
  count = n;
  return ops;
}

namespace {

// Sets the bits of the addresses [from, to) in a bitmap of memory, a byte
// of eight at a time where it can.
void set_bits(uint8_t* bits, uint32_t from, uint32_t to) {
  for (; from < to && (from & 7) != 0; ++from) bits[from >> 3] |= static_cast<uint8_t>(1u << (from & 7));
  for (; from + 8 <= to; from += 8) bits[from >> 3] = 0xFF;
  for (; from < to; ++from) bits[from >> 3] |= static_cast<uint8_t>(1u << (from & 7));
}

// Calls piece(from, to) for the one or two ranges of addresses a block's
// bytes take: two when they wrap at 1 MB.
template <typename Piece>
void for_each_piece(const Block& b, Piece piece) {
  uint32_t end = b.start + b.bytes;
  if (end <= MEMORY_SIZE) {
    piece(b.start, end);
  } else {
    piece(b.start, MEMORY_SIZE);
    piece(0, end - MEMORY_SIZE);
  }
}

}  // namespace

void BlockCache::mark_block(uint32_t index) {
  for_each_piece(blocks_[index], [&](uint32_t from, uint32_t to) {
    set_bits(code_bits_.get(), from, to);
    for (uint32_t page = from >> PAGE_BITS; page <= (to - 1) >> PAGE_BITS; ++page) page_blocks_[page].push_back(index);
  });
}

static bool covers(const Block& b, uint32_t address) {
  return ((address - b.start) & ADDRESS_MASK) < b.bytes;
}

void BlockCache::drop_blocks_at(uint32_t address) {
  uint32_t page = address >> PAGE_BITS;
  for (uint32_t index : page_blocks_[page]) {
    Block& b = blocks_[index];
    if (!b.live || !covers(b, address)) continue;
    retire(b);
  }
  rebuild_page(page);
}

// Blocks may wrap at 1 MB, ranges do not: they meet when either begins
// inside the other.
static bool overlaps(const Block& b, uint32_t start, uint32_t size) {
  return covers(b, start) || ((b.start - start) & ADDRESS_MASK) < size;
}

void BlockCache::drop_blocks_in(uint32_t start, uint32_t size) {
  if (size == 0) return;
  uint32_t last_page = (start + size - 1) >> PAGE_BITS;
  for (uint32_t page = start >> PAGE_BITS; page <= last_page; ++page) {
    if (page_blocks_[page].empty()) continue;  // no bit of the page is set
    for (uint32_t index : page_blocks_[page]) {
      Block& b = blocks_[index];
      if (!b.live || !overlaps(b, start, size)) continue;
      retire(b);
    }
    rebuild_page(page);
  }
}

// The page's bits and block list from the blocks still live in it. Bits a
// dropped block left in neighbouring pages stay until a store finds them.
void BlockCache::rebuild_page(uint32_t page) {
  std::vector<uint32_t>& list = page_blocks_[page];
  std::memset(&code_bits_[(page << PAGE_BITS) >> 3], 0, (1u << PAGE_BITS) / 8);
  const uint32_t low = page << PAGE_BITS, high = low + (1u << PAGE_BITS);
  size_t kept = 0;
  for (uint32_t index : list) {
    const Block& b = blocks_[index];
    if (!b.live) continue;
    list[kept++] = index;
    for_each_piece(b, [&](uint32_t from, uint32_t to) {
      from = std::max(from, low);
      to = std::min(to, high);
      if (from < to) set_bits(code_bits_.get(), from, to);
    });
  }
  list.resize(kept);
  mark_watches((page << PAGE_BITS) >> 3, (1u << PAGE_BITS) / 8);
}

void BlockCache::mark_watches(uint32_t first_byte, uint32_t bytes) {
  if (watches_ == 0) return;
  for (uint32_t i = first_byte; i < first_byte + bytes; ++i) code_bits_[i] |= watch_bits_[i];
}

void BlockCache::drop_all() {
  for (Block& b : blocks_) {
    if (b.live) add_entries(b);
    if (index_[b.start] != 0) index_[b.start] = 0;
  }
  for (auto& list : page_blocks_) list.clear();
  std::memset(code_bits_.get(), 0, MEMORY_SIZE / 8);
  mark_watches(0, MEMORY_SIZE / 8);
  blocks_.clear();
  arena_used_ = 0;
  ++drops_;
  ++retired_;
}

Block& BlockCache::block_of(const Op* first, uint32_t count) {
  return blocks_[first[count].imm];  // the exit op names its block
}

void BlockCache::forget_translations() {
  for (Block& b : blocks_) b.code = nullptr;
}

void BlockCache::retire(Block& b) {
  b.live = false;
  ++retired_;
  b.code = nullptr;  // translated code that jumps here finds it gone
  if (index_[b.start] == static_cast<uint32_t>(&b - blocks_.data()) + 1) index_[b.start] = 0;
  add_entries(b);
}

// ---- breakpoints ----

void BlockCache::set_breakpoint(uint32_t address, bool on) {
  address &= ADDRESS_MASK;
  if (!break_bits_) {
    if (!on) return;
    break_bits_.reset(static_cast<uint8_t*>(std::calloc(MEMORY_SIZE / 8, 1)));
    if (!break_bits_) throw std::bad_alloc();
  }
  uint8_t bit = static_cast<uint8_t>(1u << (address & 7));
  bool was = break_bits_[address >> 3] & bit;
  if (was == on) return;
  break_bits_[address >> 3] ^= bit;
  breakpoints_ += on ? 1 : -1;
  // Blocks that cover the address are decoded again, to end before it.
  drop_blocks_in(address, 1);
}

void BlockCache::clear_breakpoints() {
  if (breakpoints_ == 0) return;
  for (uint32_t byte = 0; byte < MEMORY_SIZE / 8; ++byte) {
    for (uint32_t bit = 0; break_bits_[byte] != 0 && bit < 8; ++bit)
      if (break_bits_[byte] & (1u << bit)) set_breakpoint(byte * 8 + bit, false);
  }
}

// ---- watches ----

void BlockCache::set_watch(uint32_t address, uint32_t size, bool on) {
  if (!watch_bits_) {
    if (!on) return;
    watch_bits_.reset(static_cast<uint8_t*>(std::calloc(MEMORY_SIZE / 8, 1)));
    if (!watch_bits_) throw std::bad_alloc();
  }
  for (uint32_t i = 0; i < size && i < MEMORY_SIZE; ++i) {
    uint32_t a = (address + i) & ADDRESS_MASK;
    uint8_t bit = static_cast<uint8_t>(1u << (a & 7));
    if (bool(watch_bits_[a >> 3] & bit) == on) continue;
    watch_bits_[a >> 3] ^= bit;
    if (on) {
      ++watches_;
      code_bits_[a >> 3] |= bit;
    } else {
      --watches_;
      rebuild_page(a >> PAGE_BITS);  // the bit stays where code was decoded from the byte
    }
  }
}

void BlockCache::clear_watches() {
  if (watches_ == 0) return;
  std::memset(watch_bits_.get(), 0, MEMORY_SIZE / 8);
  watches_ = 0;
  for (uint32_t page = 0; page < PAGES; ++page) rebuild_page(page);
}

// ---- profile ----

void BlockCache::set_profiling(bool on) {
  if (on && !counts_) {
    entries_.reset(static_cast<uint64_t*>(std::calloc(ARENA_OPS, sizeof(uint64_t))));
    counts_.reset(static_cast<uint64_t*>(std::calloc(MEMORY_SIZE, sizeof(uint64_t))));
    if (!entries_ || !counts_) throw std::bad_alloc();
  }
  drop_all();
  profiling_ = on;
  if (on) std::memset(counts_.get(), 0, MEMORY_SIZE * sizeof(uint64_t));
}

// Each instruction of b ran as often as the block was entered, less the
// times the run left the block before it (already taken off its count).
void BlockCache::add_entries(Block& b) {
  if (!profiling_ || b.pseudo == 0) return;
  uint32_t head = b.first + b.pseudo - 1;
  uint64_t entries = entries_[head];
  if (entries == 0) return;
  entries_[head] = 0;
  for (uint32_t i = 0; i < b.count; ++i) {
    const Op& op = arena_[head + 1 + i];
    counts_[(b.start + op.next - op.len) & ADDRESS_MASK] += entries;
  }
}

// Counts may go below what they are for a while (the entries of a block are
// added when it is dropped); unsigned arithmetic keeps the sum right.
void BlockCache::uncounted_from(const Op* op) {
  const Op* end = op;
  while (end->len != 0) ++end;  // to the block's exit op, which names the block
  const Block& b = blocks_[end->imm];
  for (; op != end; ++op) counts_[(b.start + op->next - op->len) & ADDRESS_MASK] -= 1;
}

std::vector<ProfileCount> BlockCache::profile() {
  std::vector<ProfileCount> counts;
  if (!profiling_) return counts;
  for (Block& b : blocks_)
    if (b.live) add_entries(b);
  for (uint32_t address = 0; address < MEMORY_SIZE; ++address)
    if (counts_[address] != 0) counts.push_back({address, counts_[address]});
  return counts;
}

void code_written(State& s, uint32_t address) {
  s.cache.drop_blocks_at(address);
  if (s.leave == STAY) s.leave = LEAVE_NEXT;  // the rest of the running block may be stale
  // The run stops after the instruction; Cpu::run says where.
  if (s.cache.watched(address)) [[unlikely]] {
    s.stopped = true;
    s.stop = StopInfo{Stop::WATCH, 0, 0, 0};
  }
}

}  // namespace cpu8086
