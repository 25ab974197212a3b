/*
 * Builds lookup tables from the assembly listing once, in the constructor, and answers questions
 * about addresses and source lines from them. One table finds the listing line covering an
 * address; the other two link source lines with the addresses where their code begins. Functions
 * and types are searched in order instead, the first match winning, and are returned as pointers
 * into the debug information, null when nothing matches.
 */
#include "debuginfo/debug_info.h"

namespace debug_info {

namespace {

// The program's head (before any function) and each frame's set-up begin
// no line: a step does not stop there, a breakpoint is not set there.
bool outside_lines(const DebugInfo& info, uint32_t address) {
  for (const Function& function : info.functions) {
    if (address >= function.address && address < function.body) return true;
    if (address >= function.body && address < function.end) return false;
  }
  return true;
}

}  // namespace

// A line's code begins where a run of asm lines with bytes and with its
// source line begins, within a function's body.
Index::Index(const DebugInfo& info) : info_(info) {
  uint32_t previous_line = 0;
  for (size_t i = 0; i < info.asm_lines.size(); ++i) {
    const AsmLine& line = info.asm_lines[i];
    if (line.length == 0) continue;
    // Numbered from 1, which leaves 0 free to mean no line.
    line_by_address_[line.address] = static_cast<uint32_t>(i + 1);
    if (line.address >= info.strings) continue;
    bool setup = outside_lines(info, line.address);
    if (!setup && line.source_line != 0 && line.source_line != previous_line) {
      start_lines_[line.address] = line.source_line;
      // emplace keeps the first address when a source line begins code in several places, while
      // start_lines_ records them all.
      line_starts_.emplace(line.source_line, line.address);
    }
    // Forgetting the line after set-up lets the body's first instruction begin a line even when
    // both share a source line.
    previous_line = setup ? 0 : line.source_line;
  }
}

uint32_t Index::asm_line_at(uint32_t address) const {
  auto after = line_by_address_.upper_bound(address);
  if (after == line_by_address_.begin()) return 0;
  // The nearest line starting at or before the address may end short of it: one at 10h with length
  // 3 covers 12h but not 13h.
  auto found = std::prev(after);
  const AsmLine& line = info_.asm_lines[found->second - 1];
  return address < line.address + line.length ? found->second : 0;
}

uint32_t Index::source_line_at(uint32_t address) const {
  uint32_t line = asm_line_at(address);
  return line == 0 ? 0 : info_.asm_lines[line - 1].source_line;
}

const Function* Index::function_at(uint32_t address) const {
  for (const Function& function : info_.functions)
    if (address >= function.address && address < function.end) return &function;
  return nullptr;
}

const Function* Index::function_named(const std::string& name) const {
  for (const Function& function : info_.functions)
    if (!function.main && function.name == name) return &function;
  return nullptr;
}

const Type* Index::type_named(const std::string& name) const {
  for (const Type& type : info_.types)
    if (type.name == name) return &type;
  return nullptr;
}

std::optional<uint32_t> Index::line_address(uint32_t line) const {
  auto found = line_starts_.find(line);
  if (found == line_starts_.end()) return std::nullopt;
  return found->second;
}

std::optional<uint32_t> Index::next_line_with_code(uint32_t line) const {
  // lower_bound includes the line asked for, so a line with code of its own is returned unchanged.
  auto found = line_starts_.lower_bound(line);
  if (found == line_starts_.end()) return std::nullopt;
  return found->first;
}

bool Index::is_line_start(uint32_t address) const { return start_lines_.count(address) != 0; }

}  // namespace debug_info
