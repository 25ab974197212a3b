// Labels placed in the code and the conditional jump of a condition.
// Unconditional jumps, forward ones included, are the writer's
// (emit_jump, emit_forward_jump, resolve_jump).
#pragma once

#include "front/writer.h"

// A "nop" line carrying `label` (see place_label).
void emit_label(Label label);
// The boolean in AL tested: "jnz" to `label` when it is TRUE.
void emit_jump_if_true(Label label);
