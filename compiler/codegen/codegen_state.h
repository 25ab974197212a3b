// The state of the code generator: the next free label and the calls
// written before their callee's body began. One lives in each Compilation.
// Beside it the types every layer above names: a label, and a fixup (a line
// written with the placeholder number 00000 and rewritten once the number
// is known; codegen/labels.h).
#pragma once

#include <cstdint>

#include "decl/tables.h"
#include "front/writer_state.h"

// A label number; 0 is no label.
using Label = uint16_t;

constexpr Label ENTRY_LABEL = 1;
constexpr Label STRING_POOL_LABEL = 65535;

// What a fixup's line says before its number.
enum class FixupKind : uint8_t {
  JUMP,        // "jmp     @", a forward jump
  CALL,        // "call    near ptr @", a call of a function whose body comes later
  FRAME_SIZE,  // "sub     SP,", the frame size of a body being compiled
};

struct Fixup {
  OutputPosition position = 0;  // where its line starts
  FixupKind kind = FixupKind::JUMP;
};

struct CallPatch {
  Fixup call;
  uint16_t function = 0;  // the callee
};

using CallPatchTable = FixedTable<CallPatch, 128>;

struct CodegenState {
  Label next_label = 1;
  CallPatchTable call_patches;
};
