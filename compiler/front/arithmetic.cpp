/*
 * Computes in a wider type, so overflow is seen before the result is narrowed.
 */
#include "front/arithmetic.h"

#include "front/diagnostics.h"

uint16_t add_saturating(uint16_t a, uint16_t b) {
  uint32_t sum = static_cast<uint32_t>(a) + b;
  return sum > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(sum);
}

uint16_t mul_saturating(uint16_t a, uint16_t b) {
  // 300 * 300 = 90000 gives 65535; even 65535 * 65535 fits in 32 bits.
  uint32_t product = static_cast<uint32_t>(a) * b;
  return product > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(product);
}

uint32_t parse_decimal(const char* text) {
  uint64_t value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') fatal_error(Msg::BAD_CONSTANT);
    value = value * 10 + static_cast<unsigned>(*c - '0');
    // Checked at each digit, so value cannot wrap however long the text.
    if (value > 0xFFFFFFFFull) fatal_error(Msg::CONSTANT_TOO_LARGE);
  }
  return static_cast<uint32_t>(value);
}
