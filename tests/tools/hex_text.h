// Machine code as the tools' tests write it: bytes in upper-case hex,
// separated by single blanks ("8C CA 81 C2").
#pragma once

#include <string>

inline std::string hex_of(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}
