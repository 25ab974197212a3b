// Addresses wrap as on the 8086: instruction bytes past FFFFFh come from
// address 0, offsets past FFFFh within a segment come from offset 0 (also
// for the bytes of one instruction), and the stack wraps within SS.
#include <gtest/gtest.h>

#include "machine.h"

namespace {

using namespace cpu8086_test;

struct WrapCase {
  const char* name;
  uint16_t cs, ip;
  std::vector<std::pair<uint32_t, uint8_t>> bytes;
  uint16_t ds, sp, ax;
  uint16_t ax_after, sp_after, ip_after;
  std::vector<std::pair<uint32_t, uint8_t>> after;
};

const WrapCase CASES[] = {
    // mov ax, 1234h with its last byte at address 0, then hlt at 1
    {"instruction_past_1mb", 0xFFFF, 0x000E, {{0xFFFFE, 0xB8}, {0xFFFFF, 0x34}, {0x00000, 0x12}, {0x00001, 0xF4}},
     DATA, 0x0100, 0, 0x1234, 0x0100, 0x0012, {}},
    // mov ax, 5678h starting at offset FFFFh: its immediate at F000:0000
    {"instruction_past_segment_end", 0xF000, 0xFFFF, {{0xFFFFF, 0xB8}, {0xF0000, 0x78}, {0xF0001, 0x56}, {0xF0002, 0xF4}},
     DATA, 0x0100, 0, 0x5678, 0x0100, 0x0003, {}},
    // push ax with SP = 1: the word at SS:FFFFh and SS:0000h
    {"stack_push_wraps", CODE, START, {{0x10100, 0x50}, {0x10101, 0xF4}}, DATA, 0x0001, 0xBEEF, 0xBEEF, 0xFFFF, START + 2,
     {{0x4FFFF, 0xEF}, {0x40000, 0xBE}}},
    // pop ax with SP = FFFFh
    {"stack_pop_wraps", CODE, START, {{0x10100, 0x58}, {0x10101, 0xF4}, {0x4FFFF, 0x22}, {0x40000, 0x11}}, DATA, 0xFFFF,
     0, 0x1122, 0x0001, START + 2, {}},
    // mov ax, [000Fh] with DS = FFFFh: bytes at FFFFFh and 0
    {"word_read_past_1mb", CODE, START, {{0x10100, 0xA1}, {0x10101, 0x0F}, {0x10102, 0x00}, {0x10103, 0xF4},
                                         {0xFFFFF, 0xCD}, {0x00000, 0xAB}},
     0xFFFF, 0x0100, 0, 0xABCD, 0x0100, START + 4, {}},
    // mov [FFFFh], ax with DS = F000h: bytes at FFFFFh and F0000h
    {"word_write_past_segment_end", CODE, START, {{0x10100, 0xA3}, {0x10101, 0xFF}, {0x10102, 0xFF}, {0x10103, 0xF4}},
     0xF000, 0x0100, 0x4321, 0x4321, 0x0100, START + 4, {{0xFFFFF, 0x21}, {0xF0000, 0x43}}},
};

class Wrap : public testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, Reaches) {
  const WrapCase& c = GetParam();
  cpu8086::Cpu cpu;
  for (auto [address, value] : c.bytes) poke(cpu, address, {value});
  cpu8086::Registers r = initial_registers();
  r.cs = c.cs;
  r.ip = c.ip;
  r.ds = c.ds;
  r.sp = c.sp;
  r.ax = c.ax;
  cpu.set_registers(r);
  ASSERT_EQ(cpu.run(10).reason, cpu8086::Stop::HALT);
  EXPECT_EQ(cpu.registers().ax, c.ax_after);
  EXPECT_EQ(cpu.registers().sp, c.sp_after);
  EXPECT_EQ(cpu.registers().ip, c.ip_after);
  for (auto [address, value] : c.after) EXPECT_EQ(cpu.peek(address), value) << "byte " << std::hex << address;
}

INSTANTIATE_TEST_SUITE_P(, Wrap, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

}  // namespace
