/*
 * Writes argument pushes and call lines, and settles calls written before their callee had a
 * label. emit_call records those in the compilation's patch table, which resolve_placeholder_calls
 * empties, so that must run once the bodies have their labels.
 */
#include "codegen/call_sites.h"

#include "codegen/labels.h"
#include "codegen/registers.h"
#include "compilation.h"
#include "front/diagnostics.h"
#include "front/writer.h"

void emit_push_argument(uint16_t slot) {
  if (slot == 2) {
    emit_fixed_line<"push    AX">();
    clear_live(REG_AX);
  } else if (slot == 4) {
    // The high word goes first, so the pair lies in memory low word first.
    emit_fixed_line<"push    DX">();
    emit_fixed_line<"push    AX">();
    clear_live(REG_DX);
    clear_live(REG_AX);
  } else {
    fatal_error(Msg::NOT_IMPLEMENTED);
  }
}

void emit_call(uint16_t function) {
  Label label = tables().functions[function].label;
  if (label != 0) return emit_numbered_line(FixupKind::CALL, label);
  if (call_patches().full()) fatal_error(Msg::OUT_OF_MEMORY);
  CallPatch& patch = call_patches().next();
  patch.call = emit_fixup(FixupKind::CALL);
  patch.function = function;
  ++call_patches().count;
}

void resolve_placeholder_calls() {
  while (call_patches().count > 0) {
    const CallPatch& patch = call_patches()[--call_patches().count];
    const FunctionEntry& callee = tables().functions[patch.function];
    if (callee.label == 0) {
      fatal_error_about(callee.name.text, Msg::FUNCTION_UNDEFINED);
    }
    rewrite_fixup(patch.call, callee.label);
  }
  // rewrite_fixup leaves the cursor at the rewritten line; later lines must go to the end.
  seek_output_end();
}
