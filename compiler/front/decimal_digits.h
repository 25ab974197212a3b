// Decimal digits stored straight into a caller's buffer, for the output's
// labels and numbers and the progress text: no shared buffer, no NUL.
#pragma once

#include <cstdint>

// The digits of value without leading zeros; gives their end.
inline char* put_decimal(char* out, uint16_t value) {
  unsigned digits = value >= 10000 ? 5 : value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
  char* end = out + digits;
  char* at = end;
  do {
    *--at = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (at != out);
  return end;
}

// The five digits of a label, with zeros in front; gives their end.
inline char* put_label_digits(char* out, uint16_t value) {
  for (int i = 4; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  }
  return out + 5;
}
