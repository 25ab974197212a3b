#include "codegen/call_sites.h"

#include <string>

#include "codegen/instruction_text.h"
#include "codegen/registers.h"
#include "front/diagnostics.h"

FixedTable<CallPatch, 128> CallPatchTable;

namespace {

void emit_call_line(Label label) { emit_label_code("call    near ptr @", label); }

}  // namespace

void reset_call_sites() { CallPatchTable.count = 0; }

void emit_push_argument(uint16_t slot) {
  if (slot == 2) {
    emit_line(0, "push    AX");
    clear_live(REG_AX);
  } else if (slot == 4) {
    emit_line(0, "push    DX");
    emit_line(0, "push    AX");
    clear_live(REG_DX);
    clear_live(REG_AX);
  } else {
    fatal_error(Msg::NOT_IMPLEMENTED);
  }
}

void emit_call(uint16_t function) {
  Label label = FunctionTable[function].label;
  if (label == 0) {
    if (CallPatchTable.full()) fatal_error(Msg::OUT_OF_MEMORY);
    CallPatch& patch = CallPatchTable.next();
    patch.position = seek_output_end();
    patch.function = function;
    ++CallPatchTable.count;
  }
  emit_call_line(label);
}

void resolve_placeholder_calls() {
  while (CallPatchTable.count > 0) {
    const CallPatch& patch = CallPatchTable[--CallPatchTable.count];
    const FunctionEntry& callee = FunctionTable[patch.function];
    if (callee.label == 0) {
      fatal_error_about(callee.name.text, Msg::FUNCTION_UNDEFINED);
    }
    seek_output(patch.position);
    emit_call_line(callee.label);
  }
  seek_output_end();
}
