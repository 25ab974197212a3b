// Size arithmetic that never wraps, and the reader of decimal literals.
// add_saturating and mul_saturating give min(true result, 65535), so one
// comparison with a limit after a chain of them catches any overflow.
// parse_decimal reads a number token into 32 bits, refusing anything larger.
#pragma once

#include <cstdint>

uint16_t add_saturating(uint16_t a, uint16_t b);
uint16_t mul_saturating(uint16_t a, uint16_t b);
// Ends the compilation with "Ошибка в константе" for a non-digit and with
// "Константа слишком велика" above 4294967295.
uint32_t parse_decimal(const char* text);
