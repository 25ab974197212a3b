// Breakpoints: a run stops before the instruction at a breakpoint, wherever
// it sits in decoded code (the head of a block, the middle of one, a jump's
// target, a routine called again and again); the run that begins at one goes
// past it; a budget spent just before one reports it; breakpoints set on
// code already decoded, or cleared, take effect; an address inside an
// instruction never stops a run.
#include <gtest/gtest.h>

#include <vector>

#include "machine.h"

namespace {

using namespace cpu8086_test;
using cpu8086::Stop;

// 0100 mov cx, 3 / 0103 call 010Bh / 0106 loop 0103h / 0108 hlt / 0109 nop / nop
// 010B inc ax / 010C inc bx / 010D ret: the routine runs three times.
const std::vector<uint8_t> CALLS = {0xB9, 0x03, 0x00, 0xE8, 0x05, 0x00, 0xE2, 0xFB, 0xF4,
                                    0x90, 0x90, 0x40, 0x43, 0xC3};

struct BreakCase {
  const char* name;
  uint16_t at;           // offset of the breakpoint
  uint64_t before;       // instructions before the first stop there
  uint64_t every;        // instructions between one stop there and the next
  unsigned stops;        // times the run stops there
};

const BreakCase BREAKS[] = {
    {"routine_entry", 0x010B, 2, 5, 3},
    {"mid_block", 0x010C, 3, 5, 3},
    {"side_exit_target", 0x0103, 1, 5, 3},
    {"after_the_loop", 0x0108, 16, 0, 1},
};

class BreakAt : public testing::TestWithParam<BreakCase> {};

// The program is run once without the breakpoint first, so that its code is
// decoded when the breakpoint is set.
TEST_P(BreakAt, StopsEachTime) {
  const BreakCase& c = GetParam();
  cpu8086::Cpu cpu;
  load(cpu, CALLS);
  ASSERT_EQ(cpu.run(1000).reason, Stop::HALT);
  uint64_t whole = cpu.instructions();
  load(cpu, CALLS);
  cpu.set_breakpoint(cpu8086::linear(CODE, c.at));
  uint64_t start = cpu.instructions();
  for (unsigned i = 0; i < c.stops; ++i) {
    cpu8086::StopInfo stop = cpu.run(1000);
    ASSERT_EQ(stop.reason, Stop::BREAKPOINT) << "stop " << i;
    EXPECT_EQ(stop.at_cs, CODE);
    EXPECT_EQ(stop.at_ip, c.at);
    EXPECT_EQ(cpu.registers().ip, c.at);
    EXPECT_EQ(cpu.instructions() - start, c.before + i * c.every) << "stop " << i;
  }
  EXPECT_EQ(cpu.run(1000).reason, Stop::HALT);
  EXPECT_EQ(cpu.instructions() - start, whole);
  EXPECT_EQ(cpu.registers().ax, 3);
  EXPECT_EQ(cpu.registers().bx, 3);
}

INSTANTIATE_TEST_SUITE_P(, BreakAt, testing::ValuesIn(BREAKS),
                         [](const testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

TEST(Breakpoint, StepGoesPastIt) {
  cpu8086::Cpu cpu;
  load(cpu, CALLS);
  cpu.set_breakpoint(cpu8086::linear(CODE, 0x010B));
  cpu.set_breakpoint(cpu8086::linear(CODE, 0x010C));
  ASSERT_EQ(cpu.run(1000).reason, Stop::BREAKPOINT);
  ASSERT_EQ(cpu.registers().ip, 0x010B);
  // step() runs the instruction at the breakpoint and stops at the next one.
  cpu8086::StopInfo stop = cpu.step();
  EXPECT_EQ(stop.reason, Stop::BREAKPOINT);
  EXPECT_EQ(cpu.registers().ip, 0x010C);
  EXPECT_EQ(cpu.registers().ax, 1);
  EXPECT_EQ(cpu.instructions(), 3u);
  // A budget spent just before a breakpoint stops there as at a breakpoint.
  stop = cpu.run(4);  // inc bx, ret, loop, call
  EXPECT_EQ(stop.reason, Stop::BREAKPOINT);
  EXPECT_EQ(cpu.registers().ip, 0x010B);
  EXPECT_EQ(cpu.instructions(), 7u);
  stop = cpu.run(2);  // inc ax, then inc bx's breakpoint, before the budget is spent
  EXPECT_EQ(stop.reason, Stop::BREAKPOINT);
  EXPECT_EQ(cpu.instructions(), 8u);
  // A budget spent elsewhere is a budget.
  EXPECT_EQ(cpu.run(1).reason, Stop::BUDGET);
}

TEST(Breakpoint, ClearedOrMidInstructionNoStop) {
  cpu8086::Cpu cpu;
  load(cpu, CALLS);
  cpu.set_breakpoint(cpu8086::linear(CODE, 0x0101));  // the immediate of mov cx, 3
  cpu.set_breakpoint(cpu8086::linear(CODE, 0x010B));
  cpu.set_breakpoint(cpu8086::linear(CODE, 0x010B), false);
  cpu.set_breakpoint(cpu8086::linear(CODE, 0x0108));
  ASSERT_EQ(cpu.run(1000).reason, Stop::BREAKPOINT);
  EXPECT_EQ(cpu.registers().ip, 0x0108);
  load(cpu, CALLS);
  cpu.set_breakpoint(cpu8086::linear(CODE, 0x010C));
  ASSERT_EQ(cpu.run(1000).reason, Stop::BREAKPOINT);
  cpu.clear_breakpoints();
  EXPECT_EQ(cpu.run(1000).reason, Stop::HALT);
  EXPECT_EQ(cpu.registers().bx, 3);
}

// The same bytes reached through another CS:IP stop too: breakpoints are by
// linear address.
TEST(Breakpoint, IsByLinearAddress) {
  cpu8086::Cpu cpu;
  load(cpu, {0x90, 0x40, 0xF4});  // nop / inc ax / hlt
  cpu.set_breakpoint(cpu8086::linear(CODE, START + 1));
  cpu8086::Registers r = initial_registers();
  r.cs = CODE + 0x10;
  r.ip = START - 0x100;
  cpu.set_registers(r);
  cpu8086::StopInfo stop = cpu.run(10);
  EXPECT_EQ(stop.reason, Stop::BREAKPOINT);
  EXPECT_EQ(stop.at_cs, CODE + 0x10);
  EXPECT_EQ(stop.at_ip, 1);
  EXPECT_EQ(cpu.registers().ax, 0);
}

}  // namespace
