// Copies of a few bytes, as most texts of the output are: overlapping
// fixed-size moves instead of a call to memcpy, never reading past the
// source's last byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

inline void copy_short(char* out, const char* from, size_t count) {
  if (count >= 8) {
    if (count > 16) {
      std::memcpy(out, from, count);
      return;
    }
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + count - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + count - 8, &tail, 8);
  } else if (count >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + count - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + count - 4, &tail, 4);
  } else if (count > 0) {
    out[0] = from[0];
    out[count / 2] = from[count / 2];
    out[count - 1] = from[count - 1];
  }
}

// Stores text at out; gives the end of what was stored.
inline char* put_text(char* out, std::string_view text) {
  copy_short(out, text.data(), text.size());
  return out + text.size();
}
