// Decimal digits stored straight into a caller's buffer, for the output's
// labels and numbers: no shared buffer, no NUL. Two digits at a time, from a
// table of the pairs 00 to 99.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

constexpr std::array<char, 200> make_digit_pairs() {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}

inline constexpr std::array<char, 200> DIGIT_PAIRS = make_digit_pairs();

// The digits of value ending just before `end`, `count` of them (zeros in
// front where value has fewer).
inline void put_digits_before(char* end, unsigned value, unsigned count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, &DIGIT_PAIRS[2 * (value % 100)], 2);
    value /= 100;
  }
  if (count == 1) end[-1] = static_cast<char>('0' + value % 10);
}

// The digits of value without leading zeros; gives their end.
inline char* put_decimal(char* out, uint16_t value) {
  unsigned digits = value >= 10000 ? 5 : value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
  put_digits_before(out + digits, value, digits);
  return out + digits;
}

// The five digits of a label, with zeros in front; gives their end.
inline char* put_label_digits(char* out, uint16_t value) {
  put_digits_before(out + 5, value, 5);
  return out + 5;
}
