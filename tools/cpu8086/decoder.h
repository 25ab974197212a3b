// Decodes one instruction at cs:ip (bytes fetched with ip wrapping at 64 KB)
// into an Op: prefixes folded in (segment override into the operand's
// segment, the last repeat prefix kept), ModR/M into an operand kind and
// displacement, immediates read, and the handler chosen for the operand
// size and form. Any byte sequence decodes to something the 8086 would run.
#pragma once

#include <cstdint>

#include "cpu8086/operation.h"

namespace cpu8086 {

// Returns what the instruction may do to its block: a block ends with an
// instruction that always leaves it (Leaves::ALWAYS).
Leaves decode(const State& s, uint16_t cs, uint16_t ip, Op& op);

// Gives the first op of every run of a block's `count` instructions that
// makes a superinstruction (superinstructions.h) the group's handler, taking
// the longest at each op.
void fuse_block(Op* ops, uint32_t count);

// The first op of a group made the op of its instruction alone again, with
// its own handler (an op of no group stays as it is).
void ungroup(Op& op);

}  // namespace cpu8086
