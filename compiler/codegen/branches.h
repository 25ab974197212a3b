// The conditional jump of a condition; labels and the other jumps are in
// codegen/labels.h.
#pragma once

#include "codegen/labels.h"

// The boolean in AL tested: "jnz" to `label` when it is TRUE.
void emit_jump_if_true(Label label);
