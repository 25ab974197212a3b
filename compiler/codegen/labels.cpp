/*
 * Hands out label numbers and writes the lines that carry or name them. A number not yet known
 * goes out as 00000, and the Fixup keeps the position and kind needed to write that line again.
 */
#include "codegen/labels.h"

#include "codegen/instruction_text.h"
#include "front/diagnostics.h"
#include "front/writer.h"

namespace {

std::string_view fixup_head(FixupKind kind) {
  switch (kind) {
    case FixupKind::JUMP: return "jmp     @";
    case FixupKind::CALL: return "call    near ptr @";
    case FixupKind::FRAME_SIZE: return "sub     SP,";
  }
  internal_error();
}

}  // namespace

Label new_label() { return codegen().next_label++; }

void place_label(Label label, std::string_view text) {
  emit_line(label, text);
  check_label_room(label);
}

void check_label_room(Label placed) {
  if (placed >= STRING_POOL_LABEL - 1) fatal_error(Msg::TOO_MANY_LABELS);
}

void emit_numbered_line(FixupKind kind, uint16_t number) { emit_label_code(fixup_head(kind), number); }

void emit_jump(Label label) { emit_numbered_line(FixupKind::JUMP, label); }

Fixup emit_fixup(FixupKind kind) {
  // The position is taken before the line is written, so it marks the line's start.
  Fixup fixup{seek_output_end(), kind};
  emit_numbered_line(kind, 0);
  return fixup;
}

void rewrite_fixup(Fixup fixup, uint16_t number) {
  seek_output(fixup.position);
  // The same head and five digits give the same length, so "jmp     @00000" becomes "jmp
  // @00012" without touching the next line.
  emit_numbered_line(fixup.kind, number);
}

void resolve_fixup(Fixup fixup, uint16_t number) {
  rewrite_fixup(fixup, number);
  seek_output_end();
}
