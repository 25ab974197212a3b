/*
 * Writes the fixed assembly around the compiled statements. The head must come before any other
 * label is taken, because the tail's end line names label 1 as the entry point. emit_frame_entry
 * and emit_frame_exit bracket a body, whose frame size is filled in later.
 */
#include "codegen/frames.h"

#include <string>

#include "codegen/call_sites.h"
#include "codegen/instruction_text.h"
#include "codegen/labels.h"
#include "compilation.h"
#include "decl/tables.h"
#include "front/writer.h"

namespace {

// One "db" line per string of the pool, label 65535 on the first.
void emit_string_pool() {
  Label label = STRING_POOL_LABEL;
  size_t offset = 0;
  while (offset < tables().string_pool.string_pool_size) {
    std::string text(reinterpret_cast<const char*>(tables().string_pool.bytes + offset));
    emit_line(label, "db      \"" + text + "\",0");
    // Later strings carry no label; code reaches them as an offset from the first.
    label = 0;
    // Skips the terminating zero too: "AB" at offset 0 puts the next string at 3, and an empty
    // string still advances by 1.
    offset += text.size() + 1;
  }
}

}  // namespace

Fixup emit_program_head() {
  emit_fixed_line<"code    segment">();
  emit_fixed_line<"assume  CS:code">();
  emit_fixed_line<"org     100H">();
  place_label(new_label(), "mov     DX,CS");
  // 4096 paragraphs of 16 bytes are 64K, so DS and then SS each start one full segment higher.
  emit_fixed_line<"add     DX,4096">();
  emit_fixed_line<"mov     DS,DX">();
  emit_fixed_line<"add     DX,4096">();
  emit_fixed_line<"mov     SS,DX">();
  return emit_fixup(FixupKind::JUMP);
}

void emit_program_tail() {
  resolve_placeholder_calls();
  emit_string_pool();
  emit_fixed_line<"code    ends">();
  emit_fixed_line<"end     @00001">();
}

Fixup emit_frame_entry(Label label) {
  emit_line(0, "");
  emit_line(label, "push    BP");
  emit_fixed_line<"mov     BP,SP">();
  check_label_room(label);
  return emit_fixup(FixupKind::FRAME_SIZE);
}

void emit_frame_exit() {
  // Drops the locals whatever the frame size was.
  emit_fixed_line<"mov     SP,BP">();
  emit_fixed_line<"pop     BP">();
}

void emit_function_return(uint16_t params_size) {
  static constexpr ShortText RETURN{"retn    "};
  emit_number_code(RETURN, params_size);
}

void emit_program_exit() {
  emit_fixed_line<"mov     AX,4C00H">();
  emit_fixed_line<"int     21H">();
}
