/*
 * Finds the first line with code at or after the one requested and words the message when that is
 * another line or there is none. Both searches finish in the same two helpers, one giving an
 * address and the other leaving it empty.
 */
#include "debugger/breakpoint_places.h"

namespace debugger {

namespace {

BreakpointPlace placed(uint32_t requested, uint32_t line, uint32_t address, const std::string& what) {
  BreakpointPlace place{requested, line, address, ""};
  if (line != requested)
    place.message = what + " " + std::to_string(requested) + " holds no code: moved to line " + std::to_string(line);
  return place;
}

BreakpointPlace nowhere(uint32_t requested, const std::string& what) {
  return {requested, requested, std::nullopt, "no code at " + what + " " + std::to_string(requested) + " or after it"};
}

}  // namespace

BreakpointPlace source_breakpoint(const debug_info::Index& index, uint32_t line) {
  std::optional<uint32_t> moved = index.next_line_with_code(line);
  if (!moved) return nowhere(line, "line");
  return placed(line, *moved, *index.line_address(*moved), "line");
}

BreakpointPlace asm_breakpoint(const debug_info::DebugInfo& info, uint32_t asm_line) {
  for (uint32_t n = asm_line; n >= 1 && n <= info.asm_lines.size(); ++n) {
    const debug_info::AsmLine& line = info.asm_lines[n - 1];
    if (line.address >= info.strings) break;
    if (line.length != 0) return placed(asm_line, n, line.address, ".ASM line");
  }
  return nowhere(asm_line, ".ASM line");
}

}  // namespace debugger
