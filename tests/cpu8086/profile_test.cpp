// The execution profile counts, for every address, the times its
// instruction ran: compared with the addresses a run one step at a time goes
// through, for programs that leave their blocks early in every way (a store
// into the code running, port I/O that stops, an interrupt entered, a
// conditional jump taken or not, a budget that cuts blocks short, code run
// as superinstructions), run whole and in slices of several sizes, with a
// breakpoint set as well.
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <vector>

#include "machine.h"

namespace {

using namespace cpu8086_test;
using cpu8086::Stop;
using Counts = std::map<uint32_t, uint64_t>;

struct ProfileCase {
  const char* name;
  std::vector<uint8_t> code;
};

const ProfileCase PROGRAMS[] = {
    // mov cx, 5 / inc ax / test al, 1 / jz +1 / inc bx / loop -8 / hlt
    {"branches", {0xB9, 0x05, 0x00, 0x40, 0xA8, 0x01, 0x74, 0x01, 0x43, 0xE2, 0xF7, 0xF4}},
    // mov cx, 3 / l: mov byte [cs:010Ch], 41h (the inc's opcode: inc cx) / inc ax / mov bl, 1
    // (0x90 then 0x41 at 010Ch on later rounds) / dec cx / dec cx / jnz l / hlt
    {"store_into_block",
     {0xB9, 0x04, 0x00, 0x2E, 0xC6, 0x06, 0x0C, 0x01, 0x41, 0x40, 0xB3, 0x01, 0x90, 0x49, 0x49, 0x75, 0xF2, 0xF4}},
    // mov cx, 2 / l: int 60h (its handler: iret) / loop l / out 60h, al (stops: no hooks)
    {"interrupts_stop", {0xB9, 0x02, 0x00, 0xCD, 0x60, 0xE2, 0xFC, 0xE6, 0x60}},
    // run in groups, several of which hold a conditional jump
    {"compiled_idioms", COMPILED_IDIOMS},
};

// The program at CODE:START, the interrupt 60h handler at CODE:0200h.
void load_program(cpu8086::Cpu& cpu, const ProfileCase& c) {
  load(cpu, c.code);
  poke(cpu, cpu8086::linear(CODE, 0x0200), {0xCF});
  poke(cpu, 0x60 * 4, {0x00, 0x02, 0x00, 0x10});
}

// Where a run one instruction at a time goes.
Counts stepped_counts(const ProfileCase& c) {
  cpu8086::Cpu cpu;
  load_program(cpu, c);
  Counts counts;
  for (;;) {
    cpu8086::Registers r = cpu.registers();
    uint64_t before = cpu.instructions();
    cpu8086::StopInfo stop = cpu.step();
    if (cpu.instructions() != before) ++counts[cpu8086::linear(r.cs, r.ip)];
    if (stop.reason != Stop::BUDGET) return counts;
  }
}

Counts profiled_counts(const ProfileCase& c, uint64_t slice, bool with_breakpoint) {
  cpu8086::Cpu cpu;
  load_program(cpu, c);
  cpu.set_profiling();
  if (with_breakpoint) cpu.set_breakpoint(cpu8086::linear(CODE, START + 3));
  cpu8086::StopInfo stop;
  do stop = cpu.run(slice);
  while (stop.reason == Stop::BUDGET || stop.reason == Stop::BREAKPOINT);
  Counts counts;
  uint64_t total = 0;
  for (const cpu8086::ProfileCount& p : cpu.profile()) {
    counts[p.address] = p.count;
    total += p.count;
  }
  EXPECT_EQ(total, cpu.instructions());
  return counts;
}

class ProfileOf : public testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileOf, MatchesSteps) {
  const ProfileCase& c = GetParam();
  Counts expected = stepped_counts(c);
  for (uint64_t slice : {~0ull, 1ull, 2ull, 3ull, 7ull}) {
    for (bool with_breakpoint : {false, true}) {
      SCOPED_TRACE(testing::Message() << "slice " << slice << (with_breakpoint ? ", breakpoint" : ""));
      EXPECT_EQ(profiled_counts(c, slice, with_breakpoint), expected);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, ProfileOf, testing::ValuesIn(PROGRAMS),
                         [](const testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });

// A loop of known trip count: the counts are those numbers.
TEST(Profile, LoopTripCounts) {
  cpu8086::Cpu cpu;
  load(cpu, {0xB9, 0x05, 0x00, 0x40, 0x43, 0xE2, 0xFC, 0xF4});  // mov cx, 5 / inc ax / inc bx / loop / hlt
  cpu.set_profiling();
  ASSERT_EQ(cpu.run(1000).reason, Stop::HALT);
  std::vector<cpu8086::ProfileCount> p = cpu.profile();
  std::vector<std::pair<uint32_t, uint64_t>> got;
  for (const auto& e : p) got.emplace_back(e.address - cpu8086::linear(CODE, START), e.count);
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint64_t>>{{0, 1}, {3, 5}, {4, 5}, {5, 5}, {7, 1}}));
  // Turned on again, it starts from zero; off, it gives nothing.
  cpu.set_profiling();
  EXPECT_TRUE(cpu.profile().empty());
  cpu.set_profiling(false);
  load(cpu, {0x90, 0xF4});
  ASSERT_EQ(cpu.run(10).reason, Stop::HALT);
  EXPECT_TRUE(cpu.profile().empty());
}

}  // namespace
