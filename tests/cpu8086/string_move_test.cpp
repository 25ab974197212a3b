// MOVSB and MOVSW, which the hardware captures leave out: one table of
// prefixes (segment overrides, REP, REPNE), direction, CX = 0, and SI/DI
// wrapping at 64 KB and addresses at 1 MB. Each case runs the one
// instruction (a whole repetition is one) and checks the bytes moved, the
// bytes left alone, SI, DI, CX and IP.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "machine.h"

namespace {

using namespace cpu8086_test;
using Bytes = std::vector<std::pair<uint32_t, uint8_t>>;

struct MoveCase {
  const char* name;
  std::vector<uint8_t> code;
  bool down;
  // Starting values, with CX set even where no REP uses it: the plain movsb case starts with 5 and
  // must end with 5, so a move that counts CX down without a prefix fails.
  uint16_t ds, cx, si, di;
  // Linear addresses, not offsets: DS = 2000h with SI = 10h is 20010h, and DS = FFFFh with SI =
  // 0Fh is FFFFFh, whose next byte is address 0. Entries of 0 in `after` are bytes just outside
  // the move that must stay untouched.
  Bytes before, after;
  uint16_t cx_after, si_after, di_after;
};

// DS = 2000h unless given, ES = 3000h, CS = 1000h, SS = 4000h.
const MoveCase CASES[] = {
    {"movsb", {0xA4}, false, DATA, 5, 0x10, 0x20, {{0x20010, 0xAB}}, {{0x30020, 0xAB}, {0x30021, 0}}, 5, 0x11, 0x21},
    {"movsw_down", {0xA5}, true, DATA, 0, 0x10, 0x20, {{0x20010, 0x34}, {0x20011, 0x12}},
     {{0x30020, 0x34}, {0x30021, 0x12}, {0x3001F, 0}}, 0, 0x0E, 0x1E},
    {"rep_movsb", {0xF3, 0xA4}, false, DATA, 3, 0x10, 0x20,
     {{0x20010, 1}, {0x20011, 2}, {0x20012, 3}, {0x20013, 4}},
     {{0x30020, 1}, {0x30021, 2}, {0x30022, 3}, {0x30023, 0}}, 0, 0x13, 0x23},
    {"rep_movsw_cx_0", {0xF3, 0xA5}, false, DATA, 0, 0x10, 0x20, {{0x20010, 0x55}}, {{0x30020, 0}}, 0, 0x10, 0x20},
    {"es_override", {0x26, 0xA4}, false, DATA, 0, 0x10, 0x20, {{0x30010, 0x77}, {0x20010, 0x11}},
     {{0x30020, 0x77}}, 0, 0x11, 0x21},
    {"rep_cs_override_movsw", {0xF3, 0x2E, 0xA5}, false, DATA, 2, 0x10, 0x20,
     {{0x10010, 0xA}, {0x10011, 0xB}, {0x10012, 0xC}, {0x10013, 0xD}},
     {{0x30020, 0xA}, {0x30021, 0xB}, {0x30022, 0xC}, {0x30023, 0xD}}, 0, 0x14, 0x24},
    {"ss_override_rep_down", {0x36, 0xF3, 0xA4}, true, DATA, 2, 0x11, 0x21, {{0x40010, 0x61}, {0x40011, 0x62}},
     {{0x30021, 0x62}, {0x30020, 0x61}, {0x3001F, 0}}, 0, 0x0F, 0x1F},
    {"repne_repeats_as_rep", {0xF2, 0xA4}, false, DATA, 2, 0x10, 0x20, {{0x20010, 9}, {0x20011, 8}},
     {{0x30020, 9}, {0x30021, 8}}, 0, 0x12, 0x22},
    {"si_di_wrap_up", {0xF3, 0xA4}, false, DATA, 2, 0xFFFF, 0xFFFF, {{0x2FFFF, 0xC1}, {0x20000, 0xC2}},
     {{0x3FFFF, 0xC1}, {0x30000, 0xC2}}, 0, 1, 1},
    {"word_across_segment_end", {0xA5}, false, DATA, 0, 0xFFFF, 0xFFFF, {{0x2FFFF, 0x34}, {0x20000, 0x12}},
     {{0x3FFFF, 0x34}, {0x30000, 0x12}, {0x40000, 0}}, 0, 1, 1},
    {"si_di_wrap_down", {0xA4}, true, DATA, 0, 0, 0, {{0x20000, 0x5A}}, {{0x30000, 0x5A}}, 0, 0xFFFF, 0xFFFF},
    {"source_across_1mb", {0xA5}, false, 0xFFFF, 0, 0x000F, 0x20, {{0xFFFFF, 0xEE}, {0x00000, 0xDD}},
     {{0x30020, 0xEE}, {0x30021, 0xDD}}, 0, 0x11, 0x22},
};

class StringMove : public testing::TestWithParam<MoveCase> {};

TEST_P(StringMove, Runs) {
  const MoveCase& c = GetParam();
  // A new Cpu for each case, since the zeros expected in `after` hold only if no earlier case has
  // written there.
  cpu8086::Cpu cpu;
  load(cpu, c.code);
  for (auto [address, value] : c.before) poke(cpu, address, {value});
  cpu8086::Registers r = initial_registers();
  r.ds = c.ds;
  r.cx = c.cx;
  r.si = c.si;
  r.di = c.di;
  if (c.down) r.flags |= cpu8086::DIRECTION;
  cpu.set_registers(r);

  // No hlt follows the code, so the budget of one ends the run. If each pass of a REP counted as
  // an instruction, rep_movsb would stop here with CX = 2 instead of 0.
  EXPECT_EQ(cpu.run(1).reason, cpu8086::Stop::BUDGET);
  EXPECT_EQ(cpu.instructions(), 1u);
  for (auto [address, value] : c.after) EXPECT_EQ(cpu.peek(address), value) << "byte " << std::hex << address;
  cpu8086::Registers got = cpu.registers();
  EXPECT_EQ(got.cx, c.cx_after);
  EXPECT_EQ(got.si, c.si_after);
  EXPECT_EQ(got.di, c.di_after);
  // The size includes the prefixes, so a finished repetition must leave IP past them all: START +
  // 3 for F3 2E A5.
  EXPECT_EQ(got.ip, START + c.code.size());
}

// The names become part of the test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(, StringMove, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

}  // namespace
