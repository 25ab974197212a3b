// Labels, jumps and fixups: the placeholder line of each kind, rewritten in
// place once its number is known, and the label that must not be reached.
#include "codegen/labels.h"
#include "codegen_fixture.h"

namespace {

using Labels = CodegenTest;

TEST_F(Labels, EachFixupIsRewrittenInPlaceWithItsNumber) {
  const struct {
    FixupKind kind;
    const char* placeholder;
    const char* resolved;
  } cases[] = {
      {FixupKind::JUMP, "jmp     @00000", "jmp     @00042"},
      {FixupKind::CALL, "call    near ptr @00000", "call    near ptr @00042"},
      {FixupKind::FRAME_SIZE, "sub     SP,00000", "sub     SP,00042"},
  };
  for (const auto& c : cases) {
    restart();
    emit_line(0, "before");
    Fixup fixup = emit_fixup(c.kind);
    emit_line(0, "after");
    EXPECT_EQ(written(), code({"before", c.placeholder, "after"}));
    restart();
    emit_line(0, "before");
    fixup = emit_fixup(c.kind);
    emit_line(0, "after");
    resolve_fixup(fixup, 42);
    emit_line(0, "appended");
    EXPECT_EQ(written(), code({"before", c.resolved, "after", "appended"}));
  }
}

TEST_F(Labels, RewritesInARowReturnToTheEndOnce) {
  Fixup first = emit_fixup(FixupKind::CALL);
  Fixup second = emit_fixup(FixupKind::CALL);
  rewrite_fixup(second, 7);
  rewrite_fixup(first, 65535);
  seek_output_end();
  emit_jump(3);
  EXPECT_EQ(written(), code({"call    near ptr @65535", "call    near ptr @00007", "jmp     @00003"}));
}

TEST_F(Labels, LabelsAreNumberedFromOneAndPlacedOnTheirLine) {
  EXPECT_EQ(new_label(), 1);
  EXPECT_EQ(new_label(), 2);
  place_label(2);
  place_label(12, "mov     AL,CL");
  EXPECT_EQ(written(), code({"@00002: nop", "@00012: mov     AL,CL"}));
}

// Label 65535 belongs to the strings: placing 65534 ends the compilation
// once its line is written.
TEST_F(Labels, PlacingLabel65534EndsAfterItsLine) {
  place_label(65533);
  EXPECT_EQ(fatal_message([] { place_label(65534); }), console_text(message_text(Msg::TOO_MANY_LABELS)));
  EXPECT_EQ(written(), code({"@65533: nop", "@65534: nop"}));
}

}  // namespace
