// Implementation of the lzbench test data (lz_samples.h).
#include "lz_samples.h"

#include <stdexcept>

namespace bench_test {

namespace {

// xorshift64*: the same numbers everywhere.
class Numbers {
 public:
  // A state of 0 would stay 0 under the shifts and xors, so seed 0 becomes 1 and gives the same
  // numbers as seed 1.
  explicit Numbers(std::uint64_t seed) : state_(seed ? seed : 1) {}
  std::uint32_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1DULL) >> 32);
  }
  std::uint32_t below(std::uint32_t n) { return next() % n; }

 private:
  std::uint64_t state_;
};

const char* const WORDS[] = {"the",    "window", "of",   "copy",    "and",   "literal", "stream", "to",
                             "search", "a",      "bit",  "longest", "block", "is",      "byte",   "slide",
                             "in",     "output", "that", "run",     "input", "length",  "it",     "distance"};

// Appends exactly `size` bytes: whole words go in until the end is reached or passed, and the
// resize cuts off the excess.
void add_text(Bytes& out, std::size_t size, Numbers& numbers) {
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    const std::string word = WORDS[numbers.below(sizeof WORDS / sizeof WORDS[0])];
    out.insert(out.end(), word.begin(), word.end());
    out.push_back(numbers.below(9) == 0 ? '\n' : ' ');
  }
  out.resize(end);
}

void add_runs(Bytes& out, std::size_t size, Numbers& numbers) {
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    // About two runs in three are zeros. Each draw advances the shared generator, so changing the
    // number or order of draws changes all the data after it.
    const std::uint8_t value = static_cast<std::uint8_t>(numbers.below(3) == 0 ? numbers.next() : 0);
    out.insert(out.end(), 1 + numbers.below(400), value);
  }
  out.resize(end);
}

void add_random(Bytes& out, std::size_t size, Numbers& numbers) {
  for (std::size_t k = 0; k < size; ++k) out.push_back(static_cast<std::uint8_t>(numbers.next()));
}

}  // namespace

Bytes random_bytes(std::size_t size, std::uint64_t seed) {
  Numbers numbers(seed);
  Bytes out;
  add_random(out, size, numbers);
  return out;
}

Bytes text_bytes(std::size_t size, std::uint64_t seed) {
  Numbers numbers(seed);
  Bytes out;
  add_text(out, size, numbers);
  return out;
}

Bytes run_bytes(std::size_t size, std::uint64_t seed) {
  Numbers numbers(seed);
  Bytes out;
  add_runs(out, size, numbers);
  return out;
}

Bytes mixed_bytes(std::size_t size, std::uint64_t seed) {
  Numbers numbers(seed);
  Bytes out;
  while (out.size() < size) {
    const std::size_t part = 256 + numbers.below(6000);
    switch (numbers.below(4)) {
      case 0: add_random(out, part, numbers); break;
      case 1: add_runs(out, part, numbers); break;
      case 2: {
        // An earlier stretch again, from up to 20000 bytes back.
        if (out.size() > part) {
          // The stretch starts at least `part` bytes back, so it lies wholly in the bytes already
          // there. With 10000 bytes and a part of 1000, below(9000) gives 0 to 8999, and `from`
          // lies from 1 to 9000.
          const std::size_t from = out.size() - part - numbers.below(static_cast<std::uint32_t>(
                                                             out.size() - part < 20000 ? out.size() - part : 20000));
          for (std::size_t k = 0; k < part; ++k) out.push_back(out[from + k]);
          break;
        }
        // Too little data so far to copy from: add text instead.
        [[fallthrough]];
      }
      default: add_text(out, part, numbers); break;
    }
  }
  // The last part usually runs past `size`.
  out.resize(size);
  return out;
}

Bytes distinct_pair_bytes(std::size_t size) {
  Bytes out;
  for (int first = 0; first < 256 && out.size() < size; ++first) {
    out.push_back(static_cast<std::uint8_t>(first));
    for (int second = first + 1; second < 256; ++second) {
      out.push_back(static_cast<std::uint8_t>(first));
      out.push_back(static_cast<std::uint8_t>(second));
    }
  }
  // A first byte f adds 1 + 2 * (255 - f) bytes, which sums to 65536 over all 256 values; a longer
  // request cannot be met without repeating pairs.
  if (out.size() < size) throw std::invalid_argument("distinct_pair_bytes: too long");
  out.resize(size);
  return out;
}

// Writes the low `count` bits of `value`. A new zero byte is opened only when a bit needs it, so
// bits_(5, 3) on an empty stream would leave the single byte 0xA0, from 101 and five zero bits.
StreamBuilder& StreamBuilder::bits(unsigned value, int count) {
  for (int k = count - 1; k >= 0; --k) {
    if (bit_count_ % 8 == 0) bytes_.push_back(0);
    if ((value >> k) & 1u) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> (bit_count_ % 8));
    ++bit_count_;
  }
  return *this;
}

// Takes 9 bits a byte and one more: "abc" makes 3 + 1 + 24 = 28 bits.
StreamBuilder& StreamBuilder::literals(const Bytes& data) {
  for (std::size_t k = 0; k < data.size(); ++k) bits(0, 1);
  bits(1, 1);
  for (std::uint8_t byte : data) bits(byte, 8);
  return *this;
}

StreamBuilder& StreamBuilder::copy(int length, int distance) {
  // The fields hold lengths 3 to 34 and distances 3 to 16386; anything outside loses its high
  // bits. copy(6, 6) writes 1, 00011 and 00000000000011, 20 bits in all.
  return bits(1, 1).bits(static_cast<unsigned>(length - 3), 5).bits(static_cast<unsigned>(distance - 3), 14);
}

Bytes StreamBuilder::finished() const {
  Bytes out = bytes_;
  // A partly filled byte already ends in zero bits. Seven literals make 64 bits, so their 8 bytes
  // get a ninth, while one literal makes 10 bits and stays at 2 bytes.
  if (bit_count_ > 0 && bit_count_ % 8 == 0) out.push_back(0);
  return out;
}

Bytes StreamBuilder::cut() const { return bytes_; }

}  // namespace bench_test
