// What a run may add to its drive: bytes, and new files. Every byte written
// to a file counts, and so does the gap a write leaves when it begins past
// the end of its file (the file grows by it); a write that does not fit is
// cut to what fits, as on a full disk. A run may make NEW_FILES files where
// none were (the entries of a DOS disk's root directory); creating one more
// is refused, as in a full directory. Without a limit, neither counts.
#pragma once

#include <cstdint>

class DiskQuota {
 public:
  // `limit` 0: no limit.
  static constexpr unsigned NEW_FILES = 512;

  explicit DiskQuota(uint64_t limit) : limit_(limit) {}

  bool may_add_file() const { return limit_ == 0 || files_added_ < NEW_FILES; }
  void note_added_file() { ++files_added_; }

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
  unsigned files_added_ = 0;
};
