// The bytes a run may add to its drive. Every byte written to a file
// counts, and so does the gap a write leaves when it begins past the end of
// its file (the file grows by it). A write that does not fit is cut to what
// fits, as on a full disk.
#pragma once

#include <cstdint>

class DiskQuota {
 public:
  // `limit` 0: no limit.
  explicit DiskQuota(uint64_t limit) : limit_(limit) {}

  // How many of `count` bytes, written after a gap of `gap` bytes, fit: 0
  // when not even the gap does.
  uint64_t fitting(uint64_t gap, uint64_t count) const {
    if (limit_ == 0) return count;
    uint64_t left = limit_ - used_;
    if (gap >= left) return 0;
    return count < left - gap ? count : left - gap;
  }
  void charge(uint64_t bytes) { used_ += bytes; }

 private:
  uint64_t limit_;
  uint64_t used_ = 0;
};
