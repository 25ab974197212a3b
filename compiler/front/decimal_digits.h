// Decimal digits stored straight into a caller's buffer, for the output's
// labels and numbers: no shared buffer, no NUL. Four digits at a time, from
// a table of the texts 0000 to 9999 and their leading zeros; a number of
// fewer digits is copied from inside its entry, so the four bytes stored
// may run past its digits into the room the caller leaves.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// The four digits of every value below 10000, zeros in front, one entry
// after the other. A copy of four bytes from inside an entry, its leading
// zeros passed, is made only for a value below 1000, so it ends in the next
// entry, inside the table.
inline constexpr size_t DIGIT_QUAD_BYTES = 4 * 10000;

constexpr std::array<char, DIGIT_QUAD_BYTES> make_digit_quads() {
  std::array<char, DIGIT_QUAD_BYTES> quads{};
  for (unsigned value = 0; value < 10000; ++value) {
    unsigned rest = value;
    for (unsigned place = 4; place-- > 0; rest /= 10) quads[4 * value + place] = static_cast<char>('0' + rest % 10);
  }
  return quads;
}

inline constexpr std::array<char, DIGIT_QUAD_BYTES> DIGIT_QUADS = make_digit_quads();

// The leading zeros of each value's entry below 10000 (3 for 0 to 9, 0 from
// 1000 on).
constexpr std::array<uint8_t, 10000> make_leading_zeros() {
  std::array<uint8_t, 10000> zeros{};
  for (unsigned value = 0; value < 10000; ++value) zeros[value] = value >= 1000 ? 0 : value >= 100 ? 1 : value >= 10 ? 2 : 3;
  return zeros;
}

inline constexpr std::array<uint8_t, 10000> LEADING_ZEROS = make_leading_zeros();

// Room a caller leaves at `out` for put_decimal and put_label_digits: the
// five digits of the largest value; fewer digits may be followed by bytes
// stored there too.
inline constexpr size_t DECIMAL_ROOM = 5;

// The five digits of a label, with zeros in front; gives their end.
inline char* put_label_digits(char* out, uint16_t value) {
  unsigned high = value / 10000u;
  out[0] = static_cast<char>('0' + high);
  std::memcpy(out + 1, &DIGIT_QUADS[4 * (value - high * 10000u)], 4);
  return out + 5;
}

// The digits of value without leading zeros; gives their end.
inline char* put_decimal(char* out, uint16_t value) {
  if (value >= 10000) return put_label_digits(out, value);  // five digits, the first no zero
  // The leading zeros of the entry are skipped; the four bytes copied from
  // there end in the next entry when fewer than four are digits.
  unsigned zeros = LEADING_ZEROS[value];
  std::memcpy(out, &DIGIT_QUADS[4 * value + zeros], 4);
  return out + 4 - zeros;
}
