// Register tracking: pushes before a live register is overwritten, pops back
// in stack order, and the failures of an inconsistent save stack.
#include "codegen_fixture.h"

namespace {

using RegisterTracking = CodegenTest;

// The cases share one output, so the expected lines build up in pairs. Each save clears the
// register's live flag and each restore sets it again, which leaves the stack empty for the next
// register.
TEST_F(RegisterTracking, EachRegisterHasItsPushAndPopLine) {
  const struct {
    uint16_t reg;
    const char* name;
  } cases[] = {{REG_AX, "AX"}, {REG_DX, "DX"}, {REG_SI, "SI"}, {REG_DI, "DI"}, {REG_ES, "ES"}};
  Lines expected;
  for (const auto& c : cases) {
    set_live(c.reg);
    save_register(c.reg);
    EXPECT_FALSE(is_live(c.reg)) << c.name;
    restore_register(c.reg);
    EXPECT_TRUE(is_live(c.reg)) << c.name;
    expected.push_back(std::string("        push    ") + c.name);
    expected.push_back(std::string("        pop     ") + c.name);
  }
  EXPECT_EQ(registers().save_count, 0);
  EXPECT_EQ(written(), expected);
}

TEST_F(RegisterTracking, SaveOfAFreeRegisterWritesNothing) {
  save_register(REG_DX);
  EXPECT_EQ(registers().save_count, 0);
  EXPECT_TRUE(written().empty());
}

TEST_F(RegisterTracking, RestoreOfALiveRegisterWritesNothing) {
  set_live(REG_SI);
  restore_register(REG_SI);
  EXPECT_TRUE(written().empty());
}

// AX lies under DI on the stack, so restoring AX pops DI first and makes both live again.
TEST_F(RegisterTracking, RestorePopsWhatCameAfter) {
  make_live(AX | DI);
  save_register(REG_AX);
  save_register(REG_DI);
  EXPECT_EQ(live_set(), 0u);
  restore_register(REG_AX);
  EXPECT_EQ(live_set(), AX | DI);
  EXPECT_EQ(registers().save_count, 0);
  EXPECT_EQ(written(), code({"push    AX", "push    DI", "pop     DI", "pop     AX"}));
}

// While the newer value is live, a restore writes nothing and the older one stays stacked (count
// 1). Only once the flag is cleared does the same call write the pop.
TEST_F(RegisterTracking, NewerLiveValueStacksTheOlder) {
  set_live(REG_AX);
  save_register(REG_AX);
  set_live(REG_AX);  // a newer value arrives in AX
  restore_register(REG_AX);
  EXPECT_EQ(registers().save_count, 1);
  clear_live(REG_AX);  // the newer value is consumed
  restore_register(REG_AX);
  EXPECT_EQ(registers().save_count, 0);
  EXPECT_EQ(written(), code({"push    AX", "pop     AX"}));
}

TEST_F(RegisterTracking, SameRegisterSavedSeveralTimes) {
  for (int i = 0; i < 3; ++i) {
    // A save clears the flag and a free register is not pushed, so the flag must be set again
    // before each save.
    set_live(REG_DX);
    save_register(REG_DX);
  }
  ASSERT_EQ(registers().save_count, 3);
  for (int i = 0; i < 3; ++i) {
    restore_register(REG_DX);
    // Without this the next restore would find DX live and pop nothing.
    clear_live(REG_DX);
  }
  EXPECT_EQ(written(), code({"push    DX", "push    DX", "push    DX", "pop     DX", "pop     DX", "pop     DX"}));
}

// Only ES was pushed, while AX is still live; the reset drops both, and the push stays in the
// output without its pop.
TEST_F(RegisterTracking, ResetForgetsTheStackWithoutPops) {
  make_live(AX | ES);
  save_register(REG_ES);
  start_register_tracking();
  EXPECT_EQ(registers().save_count, 0);
  EXPECT_EQ(live_set(), 0u);
  EXPECT_EQ(written(), code({"push    ES"}));
}

// The push line goes out before the full stack is noticed, so the output holds SAVE_STACK_MAX + 1
// lines. DI is used for the last save to tell its line from the SI ones.
TEST_F(RegisterTracking, The129thSaveWritesItsPushThenFails) {
  for (int i = 0; i < SAVE_STACK_MAX; ++i) {
    set_live(REG_SI);
    save_register(REG_SI);
  }
  EXPECT_EQ(registers().save_count, SAVE_STACK_MAX);
  set_live(REG_DI);
  EXPECT_EQ(fatal_message([] { save_register(REG_DI); }), console_text(OUT_OF_MEMORY_TEXT));
  Lines lines = written();
  ASSERT_EQ(lines.size(), SAVE_STACK_MAX + 1u);
  EXPECT_EQ(lines[SAVE_STACK_MAX - 1], "        push    SI");
  EXPECT_EQ(lines.back(), "        push    DI");
}

TEST_F(RegisterTracking, RestoreOnEmptyStackIsInternal) {
  EXPECT_EQ(fatal_message([] { restore_register(REG_AX); }), console_text(INTERNAL_ERROR_TEXT));
}

TEST_F(RegisterTracking, PopOverLiveRegisterIsInternal) {
  // mark_pushed writes no line, so the output stays empty unless a pop is emitted.
  mark_pushed(REG_AX);
  mark_pushed(REG_DI);
  set_live(REG_DI);  // DI got a new value although its old one is still pushed
  // Reaching AX means popping DI first, which would overwrite DI's live value; the failure comes
  // before any pop is written.
  EXPECT_EQ(fatal_message([] { restore_register(REG_AX); }), console_text(INTERNAL_ERROR_TEXT));
  EXPECT_TRUE(written().empty());
}

TEST_F(RegisterTracking, UnknownRegisterIsInternalError) {
  // Register numbers run from 0 to REGISTER_COUNT - 1, so this is the first one out of range.
  EXPECT_EQ(fatal_message([] { save_register(REGISTER_COUNT); }), console_text(INTERNAL_ERROR_TEXT));
  EXPECT_EQ(fatal_message([] { restore_register(7); }), console_text(INTERNAL_ERROR_TEXT));
}

}  // namespace
