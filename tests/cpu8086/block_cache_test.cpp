// Decoded code stays right when memory under it changes: a program that
// patches the instruction right after the store, one that patches a later
// instruction of the same block, one that rewrites a routine it ran before,
// a string store over the code that follows it, and code rewritten by the
// host through store(), one byte or a range of them, a block that another
// chains into among them. Each program is decoded before it runs, so a
// stale decode would show in the registers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

class SelfModifying : public testing::TestWithParam<PatchCase> {};

TEST_P(SelfModifying, Runs) {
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

INSTANTIATE_TEST_SUITE_P(, SelfModifying, testing::ValuesIn(CASES),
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

// A block that another one chains into, rewritten by the host between two
// runs: the jump that went to the old block before goes to the new one.
TEST(HostStore, ReplacesABlockChainedInto) {
  cpu8086::Cpu cpu;
  // x: mov al, 1 / add bl, al / jmp e;  e: inc dx / jmp x  (5 instructions a round)
  load(cpu, {0xB0, 0x01, 0x00, 0xC3, 0xEB, 0x00, 0x42, 0xEB, 0xF7});
  ASSERT_EQ(cpu.run(20).reason, cpu8086::Stop::BUDGET);  // four rounds, chained
  ASSERT_EQ(cpu.registers().bx, 4);
  ASSERT_EQ(cpu.registers().ip, START);
  poke(cpu, cpu8086::linear(CODE, START + 1), {0x05});  // mov al, 5
  ASSERT_EQ(cpu.run(20).reason, cpu8086::Stop::BUDGET);
  EXPECT_EQ(cpu.registers().bx, 4 + 4 * 5);
  EXPECT_EQ(cpu.registers().dx, 8);
}

struct RangeCase {
  const char* name;
  uint16_t cs, ip;     // where mov ax, 1234h / hlt is decoded and run
  uint32_t at, size;   // the host's store, which changes the immediate's high byte
};

const RangeCase RANGES[] = {
    {"ends_in_the_block", 0x1000, 0x0100, 0x10000, 0x103},
    {"begins_in_the_block", 0x1000, 0x0100, 0x10102, 0x1000},
    {"spans_many_pages", 0x1000, 0x0100, 0x08000, 0x40000},
    {"wraps_at_1_mb", 0x0001, 0x0000, 0xFFF00, 0x200},
    {"block_wraps_at_1_mb", 0xFFFF, 0x000E, 0x00000, 0x10},
    // Byte by byte, the last MEMORY_SIZE bytes would be what remains.
    {"longer_than_1_mb", 0x1000, 0x0100, 0x10000, cpu8086::MEMORY_SIZE + 0x200},
};

class HostStoreRange : public testing::TestWithParam<RangeCase> {};

// One store of many bytes drops the decoded code it covers, wherever the
// range meets the block, and leaves memory as the same bytes stored one by
// one would.
TEST_P(HostStoreRange, Replaces) {
  const RangeCase& c = GetParam();
  cpu8086::Cpu cpu;
  uint32_t code = cpu8086::linear(c.cs, c.ip);
  poke(cpu, code, {0xB8, 0x34, 0x12, 0xF4});
  cpu8086::Registers r = initial_registers();
  r.cs = c.cs;
  r.ip = c.ip;
  cpu.set_registers(r);
  ASSERT_EQ(cpu.run(10).reason, cpu8086::Stop::HALT);
  ASSERT_EQ(cpu.registers().ax, 0x1234);

  size_t overwritten = c.size > cpu8086::MEMORY_SIZE ? c.size - cpu8086::MEMORY_SIZE : 0;
  std::vector<uint8_t> bytes(c.size, 0xCC);  // the overwritten head is never seen
  std::vector<uint8_t> expected(cpu8086::MEMORY_SIZE);
  for (size_t i = overwritten; i < c.size; ++i) {
    uint32_t address = static_cast<uint32_t>((c.at + i) & cpu8086::ADDRESS_MASK);
    bytes[i] = address == ((code + 2) & cpu8086::ADDRESS_MASK) ? 0x78 : cpu.peek(address);
  }
  cpu.load(0, expected.data(), expected.size());
  for (size_t i = overwritten; i < c.size; ++i) expected[(c.at + i) & cpu8086::ADDRESS_MASK] = bytes[i];
  cpu.store(c.at, bytes.data(), bytes.size());
  EXPECT_EQ(std::memcmp(cpu.memory(), expected.data(), expected.size()), 0);

  cpu.set_registers(r);
  ASSERT_EQ(cpu.run(10).reason, cpu8086::Stop::HALT);
  EXPECT_EQ(cpu.registers().ax, 0x7834);
}

INSTANTIATE_TEST_SUITE_P(, HostStoreRange, testing::ValuesIn(RANGES),
                         [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

// The same bytes reached through another CS:IP decode the same, unless the
// instruction then wraps at the end of the segment.
TEST(DecodedCode, SharedByAliasesOfOneAddress) {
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
