// Data watches: a run stops after an instruction that stores into a watched
// byte (a plain store, a word whose second byte alone is watched, a repeated
// string store, a push by CALL), with ip past it; stores beside the range,
// reads of it and cleared watches do not stop; a watched byte that code was
// decoded from still drops that code.
#include <gtest/gtest.h>

#include <vector>

#include "machine.h"

namespace {

using namespace cpu8086_test;
using cpu8086::Stop;

struct WatchCase {
  const char* name;
  std::vector<uint8_t> code;  // then hlt; BX = 0010h, DI = 0010h, CX = 3, SP = 0100h
  uint16_t watch_at, size;    // in DATA, or in STACK for the push
  bool on_stack;
  bool stops;
  uint16_t ip_after;          // where the run stops (hlt's offset when it does not)
  uint64_t instructions;
};

const WatchCase WATCHES[] = {
    {"word_store", {0x89, 0x07, 0x90}, 0x0010, 2, false, true, START + 2, 1},          // mov [bx], ax
    {"second_byte_only", {0x89, 0x07, 0x90}, 0x0011, 1, false, true, START + 2, 1},
    {"byte_beside", {0x88, 0x07, 0x90}, 0x0011, 4, false, false, START + 3, 3},       // mov [bx], al
    {"read_only", {0x8B, 0x07, 0x90}, 0x0010, 2, false, false, START + 3, 3},         // mov ax, [bx]
    {"rep_stosb", {0xF3, 0xAA, 0x90}, 0x0011, 1, false, true, START + 2, 1},          // es = ds here
    {"call_push", {0xE8, 0x01, 0x00, 0x90, 0x90}, 0x00FE, 2, true, true, START + 4, 1},
};

class Watch : public testing::TestWithParam<WatchCase> {};

TEST_P(Watch, StopsAfterTheStore) {
  const WatchCase& c = GetParam();
  std::vector<uint8_t> code = c.code;
  code.push_back(0xF4);
  cpu8086::Cpu cpu;
  load(cpu, code);
  cpu8086::Registers r = initial_registers();
  r.es = DATA;
  r.bx = r.di = 0x0010;
  r.cx = 3;
  r.ax = 0xABCD;
  cpu.set_registers(r);
  cpu.set_watch(cpu8086::linear(c.on_stack ? STACK : DATA, c.watch_at), c.size);
  cpu8086::StopInfo stop = cpu.run(100);
  EXPECT_EQ(stop.reason, c.stops ? Stop::WATCH : Stop::HALT);
  EXPECT_EQ(cpu.registers().ip, c.stops ? c.ip_after : code.size() + START);
  if (c.stops) {
    EXPECT_EQ(stop.at_cs, CODE);
    EXPECT_EQ(stop.at_ip, c.ip_after);
  }
  EXPECT_EQ(cpu.instructions(), c.instructions);
  // Cleared, the same run goes to its end.
  cpu.clear_watches();
  cpu.set_registers(r);
  EXPECT_EQ(cpu.run(100).reason, Stop::HALT);
}

INSTANTIATE_TEST_SUITE_P(, Watch, testing::ValuesIn(WATCHES),
                         [](const testing::TestParamInfo<WatchCase>& info) { return info.param.name; });

// mov byte [cs:0107h], 42h over the immediate of the mov al that follows, the
// byte watched too: the run stops after the store, then runs the new byte.
TEST(WatchOnCode, StopsAndStillDropsTheCode) {
  cpu8086::Cpu cpu;
  load(cpu, {0x2E, 0xC6, 0x06, 0x07, 0x01, 0x42, 0xB0, 0x00, 0xF4});
  cpu.set_watch(cpu8086::linear(CODE, 0x0107), 1);
  EXPECT_EQ(cpu.run(100).reason, Stop::WATCH);
  EXPECT_EQ(cpu.registers().ip, 0x0106);
  cpu.set_watch(cpu8086::linear(CODE, 0x0107), 1, false);
  EXPECT_EQ(cpu.run(100).reason, Stop::HALT);
  EXPECT_EQ(cpu.registers().ax & 0xFF, 0x42);
}

}  // namespace
