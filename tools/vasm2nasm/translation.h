// A whole program in the compiler's dialect turned into nasm source for
// "nasm -f bin", and one line alone. Each source line gives exactly one
// output line after a fixed head that points nasm's line numbers back at
// the source, so nasm's own messages name the source line. The first line
// that cannot be translated stops the translation; nothing is guessed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dialect/program.h"

struct ProgramTranslation {
  std::string nasm;                  // complete only when nothing was refused
  std::optional<RefusedLine> refused;
};

// `source_name` is the name nasm's messages give for the source.
ProgramTranslation translate_program(std::string_view source, std::string_view source_name);

// "NAME:LINE: cannot translate "TEXT": REASON", the refusal as vasm2nasm
// reports it (NAME is the source's name).
std::string describe_refusal(const RefusedLine& refused, std::string_view source_name);

// The nasm text of one line (instruction, data or nothing, with an optional
// label and comment), as translate_program writes it; throws Refusal. Lines
// that need the program's state (org, end, segment) are refused.
std::string translate_line(std::string_view line);
