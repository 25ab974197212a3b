// Decoded code stays right when memory under it changes: a program that
// patches the instruction right after the store, one that patches a later
// instruction of the same block, one that rewrites a routine it ran before,
// a string store over the code that follows it, and code rewritten by the
// host through store(). Each program is decoded before it runs, so a stale
// decode would show in the registers.
#include <gtest/gtest.h>

#include "machine.h"

namespace {

using namespace cpu8086_test;

struct PatchCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t ax, bx;
  bool step_by_step;
};

const PatchCase CASES[] = {
    // mov byte [cs:0107h], 42h / mov al, 0 (its immediate at 0107h) / hlt
    {"next_instruction", {0x2E, 0xC6, 0x06, 0x07, 0x01, 0x42, 0xB0, 0x00, 0xF4}, 0x0042, 0, false},
    {"next_instruction_stepped", {0x2E, 0xC6, 0x06, 0x07, 0x01, 0x42, 0xB0, 0x00, 0xF4}, 0x0042, 0, true},
    // mov byte [cs:010Bh], 5 / inc ax / inc ax / nop / nop / mov bl, 1 (immediate at 010Bh) / hlt
    {"later_in_block",
     {0x2E, 0xC6, 0x06, 0x0B, 0x01, 0x05, 0x40, 0x40, 0x90, 0x90, 0xB3, 0x01, 0xF4}, 0x0002, 0x0005, false},
    // call 010Dh / mov byte [cs:010Eh], 7 / call 010Dh / hlt / 010Dh: add al, 3 / ret
    {"routine_run_before",
     {0xE8, 0x0A, 0x00, 0x2E, 0xC6, 0x06, 0x0E, 0x01, 0x07, 0xE8, 0x01, 0x00, 0xF4, 0x04, 0x03, 0xC3},
     0x000A, 0, false},
    // mov al, 90h / push cs / pop es / mov di, 010Dh / mov cx, 2 / rep stosb / nop /
    // mov ah, 11h (overwritten with two NOPs) / hlt
    {"string_store_over_code",
     {0xB0, 0x90, 0x0E, 0x07, 0xBF, 0x0D, 0x01, 0xB9, 0x02, 0x00, 0xF3, 0xAA, 0x90, 0xB4, 0x11, 0xF4},
     0x0090, 0, false},
};

class SelfModifyingCode : public testing::TestWithParam<PatchCase> {};

TEST_P(SelfModifyingCode, RunsThePatchedBytes) {
  const PatchCase& c = GetParam();
  cpu8086::Cpu cpu;
  load(cpu, c.code);
  cpu8086::StopInfo stop;
  if (c.step_by_step) {
    do stop = cpu.step();
    while (stop.reason == cpu8086::Stop::BUDGET);
  } else {
    stop = cpu.run(1000);
  }
  EXPECT_EQ(stop.reason, cpu8086::Stop::HALT);
  EXPECT_EQ(cpu.registers().ax, c.ax);
  EXPECT_EQ(cpu.registers().bx, c.bx);
}

INSTANTIATE_TEST_SUITE_P(Programs, SelfModifyingCode, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<PatchCase>& info) { return info.param.name; });

TEST(HostStore, ReplacesDecodedCode) {
  cpu8086::Cpu cpu;
  load(cpu, {0xB0, 0x01, 0xF4});  // mov al, 1 / hlt
  ASSERT_EQ(cpu.run(10).reason, cpu8086::Stop::HALT);
  EXPECT_EQ(cpu.registers().ax, 1);
  poke(cpu, cpu8086::linear(CODE, START + 1), {0x07});
  cpu.set_registers(initial_registers());
  ASSERT_EQ(cpu.run(10).reason, cpu8086::Stop::HALT);
  EXPECT_EQ(cpu.registers().ax, 7);
}

// The same bytes reached through another CS:IP decode the same, unless the
// instruction then wraps at the end of the segment.
TEST(DecodedCode, IsSharedBetweenAliasesOfOneAddress) {
  cpu8086::Cpu cpu;
  load(cpu, {0xB8, 0x34, 0x12, 0xF4});  // mov ax, 1234h / hlt at 1000:0100 = 10100h
  ASSERT_EQ(cpu.run(10).reason, cpu8086::Stop::HALT);
  cpu8086::Registers r = initial_registers();
  r.cs = 0x1010;
  r.ip = 0x0000;
  cpu.set_registers(r);
  ASSERT_EQ(cpu.run(10).reason, cpu8086::Stop::HALT);
  EXPECT_EQ(cpu.registers().ax, 0x1234);
  EXPECT_EQ(cpu.registers().ip, 0x0004);
}

}  // namespace
