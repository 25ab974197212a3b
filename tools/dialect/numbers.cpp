#include "dialect/numbers.h"

namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int radix_of_suffix(char c) {
  switch (c) {
    case 'h': case 'H': return 16;
    case 'b': case 'B': return 2;
    case 'o': case 'O': case 'q': case 'Q': return 8;
    case 'd': case 'D': return 10;
    default: return 0;
  }
}

std::optional<uint32_t> digits_in_radix(std::string_view digits, int radix) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    int d = digit_value(c);
    if (d < 0 || d >= radix) return std::nullopt;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

bool starts_number(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

std::optional<uint32_t> parse_number(std::string_view text) {
  if (!starts_number(text)) return std::nullopt;
  // A trailing B or D is a hexadecimal digit only when an H follows, so the
  // all-decimal reading is tried first, then the suffix reading.
  if (auto plain = digits_in_radix(text, 10)) return plain;
  int radix = radix_of_suffix(text.back());
  if (radix == 0) return std::nullopt;
  return digits_in_radix(text.substr(0, text.size() - 1), radix);
}
