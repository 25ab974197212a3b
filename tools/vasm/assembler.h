// The compiler's assembly dialect straight to a .COM image: the program is
// read and checked line by line exactly as vasm2nasm reads it, then laid out
// from offset 100H and encoded as nasm encodes vasm2nasm's translation, so
// the image equals nasm's byte for byte. Text in, bytes out: no files.
//
// Beyond the checks of the dialect a program is refused where nasm would
// stop: a label defined again at another place, a label used and never
// defined, a short jump whose target is out of reach, a near jump or call
// over more than 64 KB, a program larger than a .COM can be, more labels
// or more text than any .COM program has (below). Unqualified jmp and
// conditional jumps are short where the target is in reach once all lengths
// are settled, and near otherwise.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialect/program.h"

struct Assembly {
  std::string image;                  // the .COM bytes, only when nothing was refused
  std::optional<RefusedLine> refused;
  // Where each label stands in the image (from 100H on), in the dialect's
  // spelling ("@65535", "NAME"); only when nothing was refused.
  std::map<std::string, uint32_t> labels;
  // Where each line of the text stands, line N at index N - 1: the address
  // of its first byte and how many bytes it gave. A line that gives none
  // (blank, a comment, a label alone, a directive) stands where the next
  // byte goes. Only when nothing was refused.
  struct LinePlace {
    uint32_t address = 0;
    uint32_t length = 0;
  };
  std::vector<LinePlace> lines;
};

Assembly assemble_program(std::string_view source);
// The same with the lines taken one at a time. The reading stops at the
// line where the code passes what a .COM can hold (common/com_limits.h),
// where more labels stand than MAX_LABELS, or where the lines kept (those
// with code, data or a label) pass MAX_KEPT_TEXT bytes, which no .COM
// program needs: the memory stays bounded whatever the input.
Assembly assemble_program_lines(const NextLine& next_line);

constexpr size_t MAX_LABELS = 65536;
constexpr size_t MAX_KEPT_TEXT = 4 << 20;

// "NAME:LINE: cannot assemble "TEXT": REASON", `source_name` being the name
// of the assembly text.
std::string describe_assembly_refusal(const RefusedLine& refused, std::string_view source_name);
