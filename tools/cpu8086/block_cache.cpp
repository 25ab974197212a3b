// Blocks of decoded code, their index by linear address, and the bitmap of
// bytes they were decoded from (see block_cache.h).
#include "cpu8086/block_cache.h"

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
      single_(new Op[2]) {
  if (!index_ || !code_bits_ || !arena_) throw std::bad_alloc();
  blocks_.reserve(MAX_BLOCKS);
}

BlockCache::~BlockCache() = default;

const Op* BlockCache::decode_block(State& s, uint16_t cs, uint16_t ip, uint32_t& count) {
  if (arena_used_ + MAX_BLOCK_OPS + 1 > ARENA_OPS || blocks_.size() == MAX_BLOCKS) drop_all();
  Op* ops = &arena_[arena_used_];
  uint32_t n = 0, bytes = 0;
  while (n < MAX_BLOCK_OPS) {
    Op op;
    bool ends = decode(s, cs, static_cast<uint16_t>(ip + bytes), op);
    op.next = static_cast<uint16_t>(bytes + op.len);
    if (ip + bytes + op.len > 0x10000) {
      if (n == 0) {  // wraps within the segment: decode it each time
        single_[0] = op;
        single_[1] = exit_op(op.len);
        count = 1;
        return single_.get();
      }
      break;
    }
    ops[n++] = op;
    bytes += op.len;
    if (ends) break;
  }
  ops[n] = exit_op(bytes);
  uint32_t start = linear(cs, ip);
  Block b;
  b.start = start;
  b.first = arena_used_;
  b.bytes = static_cast<uint16_t>(bytes);
  b.count = static_cast<uint16_t>(n);
  b.live = true;
  arena_used_ += n + 1;
  uint32_t old = index_[start];
  if (old != 0) blocks_[old - 1].live = false;  // replaced: wrapped at its old cs:ip
  blocks_.push_back(b);
  index_[start] = static_cast<uint32_t>(blocks_.size());
  mark_block(static_cast<uint32_t>(blocks_.size() - 1));
  count = n;
  return ops;
}

void BlockCache::mark_block(uint32_t index) {
  const Block& b = blocks_[index];
  uint32_t last_page = PAGES;
  for (uint32_t i = 0; i < b.bytes; ++i) {
    uint32_t a = (b.start + i) & ADDRESS_MASK;
    code_bits_[a >> 3] |= static_cast<uint8_t>(1u << (a & 7));
    uint32_t page = a >> PAGE_BITS;
    if (page != last_page) {
      page_blocks_[page].push_back(index);
      last_page = page;
    }
  }
}

static bool covers(const Block& b, uint32_t address) {
  return ((address - b.start) & ADDRESS_MASK) < b.bytes;
}

void BlockCache::drop_blocks_at(uint32_t address) {
  uint32_t page = address >> PAGE_BITS;
  for (uint32_t index : page_blocks_[page]) {
    Block& b = blocks_[index];
    if (!b.live || !covers(b, address)) continue;
    b.live = false;
    if (index_[b.start] == index + 1) index_[b.start] = 0;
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
      b.live = false;
      if (index_[b.start] == index + 1) index_[b.start] = 0;
    }
    rebuild_page(page);
  }
}

// The page's bits and block list from the blocks still live in it. Bits a
// dropped block left in neighbouring pages stay until a store finds them.
void BlockCache::rebuild_page(uint32_t page) {
  std::vector<uint32_t>& list = page_blocks_[page];
  std::memset(&code_bits_[(page << PAGE_BITS) >> 3], 0, (1u << PAGE_BITS) / 8);
  size_t kept = 0;
  for (uint32_t index : list) {
    const Block& b = blocks_[index];
    if (!b.live) continue;
    list[kept++] = index;
    for (uint32_t i = 0; i < b.bytes; ++i) {
      uint32_t a = (b.start + i) & ADDRESS_MASK;
      if (a >> PAGE_BITS == page) code_bits_[a >> 3] |= static_cast<uint8_t>(1u << (a & 7));
    }
  }
  list.resize(kept);
}

void BlockCache::drop_all() {
  for (const Block& b : blocks_)
    if (index_[b.start] != 0) index_[b.start] = 0;
  for (auto& list : page_blocks_) list.clear();
  std::memset(code_bits_.get(), 0, MEMORY_SIZE / 8);
  blocks_.clear();
  arena_used_ = 0;
}

void code_written(State& s, uint32_t address) {
  s.cache.drop_blocks_at(address);
  if (s.leave == STAY) s.leave = LEAVE_NEXT;  // the rest of the running block may be stale
}

}  // namespace cpu8086
