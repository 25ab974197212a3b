/*
 * Serves reads from a fixed input and appends writes to growing buffers, with offsets for how far
 * input is read and output taken.
 */
#include "memory_streams.h"

#include <algorithm>
#include <cstring>

long MemoryStreams::read_input(void* buffer, uint16_t count) {
  // With 3 bytes left, a request for 10 gets 3, the next 0.
  size_t size = std::min<size_t>(count, input_.size() - read_);
  std::memcpy(buffer, input_.data() + read_, size);
  read_ += size;
  return static_cast<long>(size);
}

bool MemoryStreams::write_output(int handle, const void* buffer, uint16_t count) {
  (handle == 2 ? errors_ : output_).append(static_cast<const char*>(buffer), count);
  return true;
}

std::string MemoryStreams::take_new_output() {
  std::string part = output_.substr(taken_);
  taken_ = output_.size();
  return part;
}
