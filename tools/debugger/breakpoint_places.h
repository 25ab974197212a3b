// Where a breakpoint asked for by line goes: a source line that holds no
// code moves to the next one that does, and so does an .ASM line that gives
// no code (a label, a comment, a line of the frame's set-up counts as code);
// the answer says where it went, or why it went nowhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "debuginfo/debug_info.h"

namespace debugger {

struct BreakpointPlace {
  uint32_t requested = 0;           // the line asked for
  uint32_t line = 0;                // the line it is on, when verified
  std::optional<uint32_t> address;  // none: not verified
  std::string message;              // when moved or not verified
};

BreakpointPlace source_breakpoint(const debug_info::Index& index, uint32_t line);
// An .ASM line, 1-based, in the program's code (before its string constants).
BreakpointPlace asm_breakpoint(const debug_info::DebugInfo& info, uint32_t asm_line);

}  // namespace debugger
