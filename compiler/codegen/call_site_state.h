// The calls written before their callee's body began (codegen/call_sites.h):
// each placeholder's place in the output and its callee. One table lives
// in each Compilation.
#pragma once

#include <cstdint>

#include "decl/tables.h"
#include "front/writer_state.h"

struct CallPatch {
  OutputPosition position = 0;  // of a "call    near ptr @00000" line
  uint16_t function = 0;
};

using CallPatchTable = FixedTable<CallPatch, 128>;
