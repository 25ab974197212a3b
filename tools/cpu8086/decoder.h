// Decodes one instruction at cs:ip (bytes fetched with ip wrapping at 64 KB)
// into an Op: prefixes folded in (segment override into the operand's
// segment, the last repeat prefix kept), ModR/M into an operand kind and
// displacement, immediates read, and the handler chosen for the operand
// size and form. Any byte sequence decodes to something the 8086 would run.
#pragma once

#include <cstdint>

#include "cpu8086/state.h"

namespace cpu8086 {

// Returns true when the instruction may change CS:IP other than by falling
// through, so that a block ends with it.
bool decode(const State& s, uint16_t cs, uint16_t ip, Op& op);

}  // namespace cpu8086
