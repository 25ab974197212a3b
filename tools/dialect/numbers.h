// Number literals of the source dialect: decimal digits (leading zeros are
// still decimal), or digits with a radix suffix H (hexadecimal, first
// character a digit), B (binary), O or Q (octal), D (decimal); suffixes in
// either case. Values up to 32 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The value of `text` when the whole text is one number literal.
std::optional<uint32_t> parse_number(std::string_view text);

// True when `text` starts like a number (a decimal digit).
bool starts_number(std::string_view text);
