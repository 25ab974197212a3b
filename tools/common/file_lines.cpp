/*
 * Cuts a file into lines from a block buffer whose unread part runs from at_ to end_; next calls
 * refill only when that part is used up, because refill overwrites the block.
 */
#include "common/file_lines.h"

#include <cerrno>
#include <cstring>

bool FileLines::refill() {
  if (at_eof_ || failed_) return false;
  long got = file_.read(block_, sizeof block_);
  if (got < 0) failed_ = true;
  if (got <= 0) {
    at_eof_ = true;
    return false;
  }
  at_ = 0;
  end_ = static_cast<size_t>(got);
  return true;
}

bool FileLines::next(std::string& line) {
  if (at_ == end_ && !refill()) return false;
  std::string pending;
  for (;;) {
    const char* start = block_ + at_;
    const void* lf = std::memchr(start, '\n', end_ - at_);
    size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : end_ - at_;
    pending.append(start, length);
    at_ += length;
    if (pending.size() > MAX_LINE) {
      failed_ = true;
      errno = EFBIG;
      return false;
    }
    if (lf) {
      ++at_;
      break;
    }
    if (!refill()) {
      if (failed_) return false;
      break;  // the last line, without a line end
    }
  }
  // Done after the pieces are joined, so a CR that ends one block is dropped even when its LF
  // begins the next.
  if (!pending.empty() && pending.back() == '\r') pending.pop_back();
  line = std::move(pending);
  return true;
}
