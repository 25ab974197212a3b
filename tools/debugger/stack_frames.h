// The call chain of a stopped program, read from the generated code's
// frames: each function's entry pushes BP and points BP at it, so SS:[BP]
// holds the caller's BP and SS:[BP+2] the return address. The walk starts
// at the stop (where, at a function's first instruction or at its return,
// the frame is not set up yet or is gone, and the return address is at SP)
// and ends at the main program, or at a frame that does not chain upward.
#pragma once

#include <cstdint>
#include <vector>

#include "cpu8086/cpu.h"
#include "debuginfo/debug_info.h"

namespace debugger {

struct Frame {
  uint16_t ip = 0;   // the stop, or the return address of the frame above
  uint16_t bp = 0;   // the frame's BP: parameters at BP+n, locals at BP-n
  uint32_t line = 0; // the source line; for a caller, the line of its call
  const debug_info::Function* function = nullptr;  // none outside any function
};

// At most `limit` frames, the innermost first.
std::vector<Frame> call_chain(const cpu8086::Cpu& cpu, uint16_t stop_ip, const debug_info::Index& index,
                              size_t limit);

}  // namespace debugger
