// A whole program in the source dialect turned into nasm source for
// "nasm -f bin": a one-segment program at offset 100H (a .COM file).
//
// Directives: "NAME segment", "assume ...", "NAME ends" carry no code;
// "org 100H" must come before any code or data and is the only origin
// accepted; "end [LABEL]" ends the program, and its label must be the first
// instruction (execution starts at 100H). Labels "@NNNNN:" and "NAME:" start
// a line. Comments run from ";" to the line end.
//
// Each source line gives exactly one output line after a fixed head that
// points nasm's line numbers back at the source, so nasm's own messages name
// the source line. The first line that cannot be translated stops the
// translation; nothing is guessed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct RefusedLine {
  int line = 0;        // 1-based source line
  std::string text;    // the line as written, without its line end
  std::string reason;
};

struct ProgramTranslation {
  std::string nasm;                  // complete only when nothing was refused
  std::optional<RefusedLine> refused;
};

// "NAME:LINE: cannot translate "TEXT": REASON", the refusal as the adapter
// reports it (NAME is the source's name).
std::string describe_refusal(const RefusedLine& refused, std::string_view source_name);

// `source_name` is the name nasm's messages give for the source.
ProgramTranslation translate_program(std::string_view source, std::string_view source_name);

// The nasm text of one line (instruction, data or directive, with an optional
// label and comment), as translate_program writes it; throws Refusal. Lines
// that need the program's state (org, end, segment) are refused here.
std::string translate_line(std::string_view line);
