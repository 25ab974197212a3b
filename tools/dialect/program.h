// A whole program in the source dialect, read and checked line by line: a
// one-segment program at offset 100H (a .COM file).
//
// Directives: "NAME segment", "assume ...", "NAME ends" carry no code;
// "org 100H" must come before any code or data and is the only origin
// accepted; "end [LABEL]" ends the program, and its label must be the first
// instruction (execution starts at 100H). Labels "@NNNNN:" and "NAME:" start
// a line. Comments run from ";" to the line end.
//
// The first line that is refused stops the reading; nothing is guessed.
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

// Gives the next line of a source, without its line end, in `line`; false
// at the end of the source.
using NextLine = std::function<bool(std::string& line)>;

// Checks the lines of `source` in order and hands each to `accept` with its
// 1-based number; then checks the program as a whole. Stops at the first
// refusal, from a check or thrown by `accept`, and returns it (a refusal of
// the whole program names the last line).
std::optional<RefusedLine> read_program(std::string_view source,
                                        const std::function<void(int, const ProgramLine&)>& accept);
// The same with the lines taken one at a time from `next_line`, so that a
// reader that stops early (at a refusal) never holds the rest of a source.
std::optional<RefusedLine> read_program_lines(const NextLine& next_line,
                                              const std::function<void(int, const ProgramLine&)>& accept);
// The lines of `source` one at a time, as source_lines splits them; the
// view must outlive the function.
NextLine lines_of(std::string_view source);

// One line checked alone (instruction, data or nothing, with an optional
// label and comment); throws Refusal. Lines that need the program's state
// (org, end, segment) are refused here.
ProgramLine check_line(std::string_view line);
