// Test data for the lzbench tests: deterministic generated inputs of the
// kinds the compressor must handle (noise, text, long runs of one byte,
// a mix of all), a sequence with no repeated pair of bytes (so no copy can
// be found in it), and a builder of expected streams from their codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bytes.h"

namespace bench_test {

Bytes random_bytes(std::size_t size, std::uint64_t seed);
Bytes text_bytes(std::size_t size, std::uint64_t seed);
Bytes run_bytes(std::size_t size, std::uint64_t seed);
Bytes mixed_bytes(std::size_t size, std::uint64_t seed);
// The first `size` bytes (at most 65536) of 0, 0 1, 0 2, ..., 0 255, 1, 1 2,
// ...: every pair of neighbouring bytes occurs once.
Bytes distinct_pair_bytes(std::size_t size);

// Writes a stream code by code, most significant bit first, in the stream
// format; independent of the compressor.
class StreamBuilder {
 public:
  StreamBuilder& bits(unsigned value, int count);
  // L zero bits, a one bit, the L bytes.
  StreamBuilder& literals(const Bytes& data);
  StreamBuilder& literals(const std::string& text) { return literals(to_bytes(text)); }
  // A one bit, 5 bits length - 3, 14 bits distance - 3.
  StreamBuilder& copy(int length, int distance);
  // The stream as the compressor ends it: zero bits up to the next byte
  // boundary, a whole zero byte when the codes end on one; nothing when empty.
  Bytes finished() const;
  // The bits as they are, the last byte filled with zero bits.
  Bytes cut() const;

 private:
  Bytes bytes_;
  std::size_t bit_count_ = 0;
};

}  // namespace bench_test
