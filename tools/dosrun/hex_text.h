// Numbers in dosrun's messages: upper-case hexadecimal, `digits` wide with
// leading zeros ("0B", "1F2C"); the caller adds the "h" or the colon.
#pragma once

#include <cstdio>
#include <string>

inline std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}
