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

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialect/data.h"
#include "dialect/instructions.h"

struct RefusedLine {
  int line = 0;        // 1-based source line
  std::string text;    // the line as written, without its line end
  std::string reason;
};

struct ProgramTranslation {
  std::string nasm;                  // complete only when nothing was refused
  std::optional<RefusedLine> refused;
};

// One source line after its checks in the program's context: its label and
// what it holds. A line holds at most one of an instruction and data; a
// directive, a blank line or a line after "end" holds neither.
struct ProgramLine {
  std::string label;  // nasm label, "" when none
  std::optional<Instruction> instruction;
  std::optional<DataDefinition> data;
  bool origin = false;  // the "org 100H" line
};

// The lines of `source`, without their line ends (LF or CR LF).
std::vector<std::string> source_lines(std::string_view source);

// Checks the lines of `source` in order and hands each to `accept` with its
// 1-based number; then checks the program as a whole. Stops at the first
// refusal, from a check or thrown by `accept`, and returns it (a refusal of
// the whole program names the last line).
std::optional<RefusedLine> read_program(std::string_view source,
                                        const std::function<void(int, const ProgramLine&)>& accept);

// "NAME:LINE: cannot translate "TEXT": REASON", the refusal as the adapter
// reports it (NAME is the source's name).
std::string describe_refusal(const RefusedLine& refused, std::string_view source_name);

// `source_name` is the name nasm's messages give for the source.
ProgramTranslation translate_program(std::string_view source, std::string_view source_name);

// The nasm text of one line (instruction, data or directive, with an optional
// label and comment), as translate_program writes it; throws Refusal. Lines
// that need the program's state (org, end, segment) are refused here.
std::string translate_line(std::string_view line);
