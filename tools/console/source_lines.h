// The lines of a Veldrin source as the compiler counts them: carriage returns
// are dropped wherever they stand, the data end at the first Ctrl-Z (1Ah),
// and every line feed starts the next line. Line 1 is the first; behind a
// final line feed stands an empty last line, where an unexpected end of the
// data is reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The source's lines, without their line feeds and carriage returns.
std::vector<std::string> compiler_lines(std::string_view source);

// Line `number` of the source, or nothing when the source has no such line.
std::optional<std::string> compiler_line(std::string_view source, int64_t number);
