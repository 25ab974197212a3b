// The bound on how deeply statements and expressions nest, so that no
// source, however deep, can exhaust the compiler's own stack.
#pragma once

#include <cstdint>

#include "front/diagnostics.h"

constexpr uint16_t MAX_NESTING = 256;

// One open construct counted in `depth` while the guard lives; the
// MAX_NESTING + 1st ends the compilation with `message`.
class NestingGuard {
 public:
  NestingGuard(uint16_t& depth, Msg message) : depth_(depth) {
    // Tested before counting: a constructor that throws runs no destructor.
    if (depth_ >= MAX_NESTING) fatal_error(message);
    ++depth_;
  }
  ~NestingGuard() { --depth_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  uint16_t& depth_;
};
