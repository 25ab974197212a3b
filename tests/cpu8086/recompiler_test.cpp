// Translated code against the interpreter: one program of the compiler's
// usual instructions (frame loads and stores, INC, CMP and a conditional
// jump, byte logic, SHL/SAR/SHR by 1, ADC through its handler, a call and
// return, push and pop) with a loop that stores into its own next
// instruction, run on two cores in slices of uneven budgets, one
// interpreting and one translating. After every slice the stop, the
// registers, the count and memory must agree; on the way a breakpoint and a
// watch are set inside code that is translated by then, the watch on a
// store whose flags the block overwrites right after it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "capture.h"
#include "machine.h"

namespace {

using namespace cpu8086_test;
using cpu8086::Cpu;
using cpu8086_check::memory_difference;
using cpu8086_check::register_difference;
using cpu8086::Stop;
using cpu8086::StopInfo;

// Assembled from (org 100h):
//   mov bp,100h / sub sp,8 / mov word [bp-2],0 / mov byte [bp-4],5 / mov si,0
//   outer: mov ax,[bp-2] / inc ax / mov [bp-2],ax / mov bx,ax / shl bx,1
//          add [10h],bx / adc word [12h],0 / xor cl,cl / cmp ax,300 / jae skip
//          mov cl,1
//   skip:  mov al,cl / or al,al / jz done / push ax / call sub1 / pop ax
//          dec byte [bp-4] / jnz outer / mov byte [bp-4],5
//          add byte [cs:patch+1],1      ; the immediate of the next instruction
//   patch: mov dl,0 / add [14h],dl / jmp outer
//   done:  mov ax,[10h] / sar ax,1 / shr ax,1 / test ax,1 / jnz odd
//          lea di,[bx+si+4]
//   odd:   mov [16h],ax / mov [18h],di / hlt
//   sub1:  push bp / mov bp,sp / mov ax,[bp+4] / add ax,si / xor ax,5555h
//          mov si,ax / mov [1Ah],si / and si,7FFFh / pop bp / ret
const std::vector<uint8_t> PROGRAM = {
    0xBD, 0x00, 0x01, 0x83, 0xEC, 0x08, 0xC7, 0x46, 0xFE, 0x00, 0x00, 0xC6, 0x46, 0xFC, 0x05, 0xBE,
    0x00, 0x00, 0x8B, 0x46, 0xFE, 0x40, 0x89, 0x46, 0xFE, 0x89, 0xC3, 0xD1, 0xE3, 0x01, 0x1E, 0x10,
    0x00, 0x83, 0x16, 0x12, 0x00, 0x00, 0x30, 0xC9, 0x3D, 0x2C, 0x01, 0x73, 0x02, 0xB1, 0x01, 0x88,
    0xC8, 0x08, 0xC0, 0x74, 0x1C, 0x50, 0xE8, 0x2F, 0x00, 0x58, 0xFE, 0x4E, 0xFC, 0x75, 0xD3, 0xC6,
    0x46, 0xFC, 0x05, 0x2E, 0x80, 0x06, 0x4A, 0x01, 0x01, 0xB2, 0x00, 0x00, 0x16, 0x14, 0x00, 0xEB,
    0xC1, 0xA1, 0x10, 0x00, 0xD1, 0xF8, 0xD1, 0xE8, 0xA9, 0x01, 0x00, 0x75, 0x03, 0x8D, 0x78, 0x04,
    0xA3, 0x16, 0x00, 0x89, 0x3E, 0x18, 0x00, 0xF4, 0x55, 0x89, 0xE5, 0x8B, 0x46, 0x04, 0x01, 0xF0,
    0x35, 0x55, 0x55, 0x89, 0xC6, 0x89, 0x36, 0x1A, 0x00, 0x81, 0xE6, 0xFF, 0x7F, 0x5D, 0xC3};
constexpr uint16_t PATCH = START + 0x49;  // mov dl, imm8: the instruction the loop rewrites

// Runs the program on both cores slice by slice until HLT, comparing after
// every slice; `on_slice` may set breakpoints or watches on both.
template <typename OnSlice>
void run_side_by_side(Cpu& interpreted, Cpu& translated, OnSlice on_slice,
                      const std::vector<uint8_t>& program = PROGRAM) {
  static const uint64_t BUDGETS[] = {1, 2, 3, 5, 8, 13, 21, 34, 64, 65, 200, 1000};
  for (Cpu* cpu : {&interpreted, &translated}) load(*cpu, program);
  for (unsigned slice = 0; slice < 5000; ++slice) {
    on_slice(slice);
    uint64_t budget = BUDGETS[slice % std::size(BUDGETS)];
    StopInfo a = interpreted.run(budget);
    StopInfo b = translated.run(budget);
    ASSERT_EQ(a.reason, b.reason) << "slice " << slice;
    ASSERT_EQ(a.at_ip, b.at_ip) << "slice " << slice;
    ASSERT_EQ(interpreted.instructions(), translated.instructions()) << "slice " << slice;
    ASSERT_EQ(register_difference(interpreted.registers(), translated.registers()), std::nullopt) << "slice " << slice;
    ASSERT_EQ(memory_difference(interpreted.memory(), translated.memory()), std::nullopt) << "slice " << slice;
    if (a.reason == Stop::HALT) return;
  }
  FAIL() << "the program did not halt";
}

class Recompiled : public testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    if (!Cpu::recompiles()) GTEST_SKIP() << "this core has no recompiler";
    interpreted.translate_after(Cpu::NEVER_TRANSLATE);
    translated.translate_after(GetParam());
  }
  Cpu interpreted, translated;
};

TEST_P(Recompiled, RunsAsInterpreted) {
  run_side_by_side(interpreted, translated, [](unsigned) {});
  EXPECT_GT(translated.translations(), 0u);
  EXPECT_EQ(interpreted.translations(), 0u);
  // The loop rewrote its instruction once for every fifth of its 299 passes.
  EXPECT_EQ(translated.peek(cpu8086::linear(CODE, PATCH + 1)), 59);
}

TEST_P(Recompiled, LateBreaksAndWatches) {
  unsigned breaks = 0, watches = 0;
  run_side_by_side(interpreted, translated, [&](unsigned) {
    uint64_t done = interpreted.instructions();
    for (Cpu* cpu : {&interpreted, &translated}) {
      if (done > 1000 && done < 3000) cpu->set_breakpoint(cpu8086::linear(CODE, PATCH));
      if (done >= 3000) cpu->clear_breakpoints();
      if (done > 4000 && done < 6000) {
        cpu->set_watch(cpu8086::linear(DATA, 0x14), 1);
        cpu->set_watch(cpu8086::linear(DATA, 0x1A), 2);  // stored between XOR and AND
      }
      if (done >= 6000) cpu->clear_watches();
    }
    uint16_t ip = interpreted.registers().ip;
    if (done > 1000 && done < 3000 && ip == PATCH) ++breaks;
    if (done > 4000 && done < 6000 && ip == PATCH + 6) ++watches;  // after add [14h], dl
  });
  EXPECT_GT(breaks, 0u);
  EXPECT_GT(watches, 0u);
}

// Fourteen prefixes in a row are an instruction of their own that does
// nothing; the fifteenth byte begins the next one.
TEST_P(Recompiled, PrefixRunIsNothing) {
  std::vector<uint8_t> program = {0xB9, 0x28, 0x00, 0xB8, 0x02, 0x01};  // mov cx, 40 / mov ax, 0102h
  program.insert(program.end(), 14, 0xF0);                              // lock x 14, at 6
  program.insert(program.end(), {0x04, 0x10, 0xE2, 0x100 - 18, 0xF4});  // add al, 10h / loop 6 / hlt
  run_side_by_side(interpreted, translated, [](unsigned) {}, program);
  EXPECT_EQ(translated.registers().ax, 0x0102 + 40 * 0x10 % 0x100);
}

// With room for one block's code at a time, every translation drops all the
// others, the one that sent the run on into it included, so the blocks are
// translated again and again: more than 50 times, where without the limit
// the program's blocks and those its loop rewrites take fewer. (The
// WebAssembly translator runs the blocks a block's exits lead to in its own
// code, so it comes back to the run loop, and translates, less often.)
TEST(RecompiledCodeLimit, DropsAllWhenFull) {
  if (!Cpu::recompiles()) GTEST_SKIP() << "this core has no recompiler";
  Cpu interpreted, translated, unlimited_interpreted, unlimited;
  for (Cpu* cpu : {&interpreted, &unlimited_interpreted}) cpu->translate_after(Cpu::NEVER_TRANSLATE);
  translated.translate_after(1);
  translated.limit_translated_code(1);
  unlimited.translate_after(1);
  run_side_by_side(interpreted, translated, [](unsigned) {});
  run_side_by_side(unlimited_interpreted, unlimited, [](unsigned) {});
  EXPECT_GT(translated.translations(), 50u);
  EXPECT_LT(unlimited.translations(), 50u);
}

// A core given no threshold of its own takes CPU8086_TRANSLATE_AFTER's: at
// 0 a block is translated on its first entry. Skipped where the variable
// does not say 0 or the core has no recompiler; the run of the core's tests
// under node with it set holds this test to passing (wasm_core.*).
TEST(EnvironmentThreshold, TranslatesAtZero) {
  Cpu cpu;
  if (cpu.translation_threshold() != 0 || !Cpu::recompiles())
    GTEST_SKIP() << "CPU8086_TRANSLATE_AFTER is not 0 here, or this core has no recompiler";
  load(cpu, {0x40, 0xEB, 0x00, 0x43, 0xF4});  // inc ax / jmp $+2 / inc bx / hlt: each block once
  EXPECT_EQ(cpu.run(100).reason, Stop::HALT);
  EXPECT_EQ(cpu.registers().ax, 1);
  EXPECT_EQ(cpu.registers().bx, 1);
  EXPECT_GT(cpu.translations(), 0u);
}

INSTANTIATE_TEST_SUITE_P(, Recompiled, testing::Values(0u, 1u, 4u), [](const auto& info) {
  return "after_" + std::to_string(info.param);
});

}  // namespace
