// Immediates and divisors at their edges (0, 1 and all ones) that the shared
// hardware captures do not hold: AAM and AAD by 0, 1 and FFh, DIV and IDIV
// by 1 and by all ones, byte and word, each either a result or the divide
// error. AAM by 0 leaves the flags of a zero result before the divide error.
#include <gtest/gtest.h>

#include <vector>

#include "machine.h"

namespace {

using namespace cpu8086_test;
using cpu8086::Stop;

struct EdgeCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t ax, dx, bx;   // before; BX (or BL) is the divisor
  bool divide_error;
  uint16_t ax_after, dx_after;
};

const EdgeCase EDGES[] = {
    {"aam_0", {0xD4, 0x00}, 0x1234, 0, 0, true, 0x1234, 0},
    {"aam_1", {0xD4, 0x01}, 0x00FF, 0, 0, false, 0xFF00, 0},
    {"aam_ff", {0xD4, 0xFF}, 0x00FF, 0, 0, false, 0x0100, 0},
    {"aam_ff_below", {0xD4, 0xFF}, 0x00FE, 0, 0, false, 0x00FE, 0},
    {"aad_0", {0xD5, 0x00}, 0x0709, 0, 0, false, 0x0009, 0},
    {"aad_1", {0xD5, 0x01}, 0x0304, 0, 0, false, 0x0007, 0},
    {"aad_ff", {0xD5, 0xFF}, 0x0203, 0, 0, false, 0x0001, 0},  // 3 + 2 * 255, mod 256
    {"div_bl_1", {0xF6, 0xF3}, 0x00FF, 0, 1, false, 0x00FF, 0},
    {"div_bl_1_error", {0xF6, 0xF3}, 0x0100, 0, 1, true, 0x0100, 0},
    {"div_bx_1", {0xF7, 0xF3}, 0xBEEF, 0, 1, false, 0xBEEF, 0},
    {"div_bx_1_error", {0xF7, 0xF3}, 0xBEEF, 1, 1, true, 0xBEEF, 1},
    {"div_bx_ffff", {0xF7, 0xF3}, 0xFFFF, 0xFFFE, 0xFFFF, false, 0xFFFF, 0xFFFE},
    {"div_bx_ffff_error", {0xF7, 0xF3}, 0x0000, 0xFFFF, 0xFFFF, true, 0x0000, 0xFFFF},
    {"idiv_bl_ff", {0xF6, 0xFB}, 0x007F, 0, 0xFF, false, 0x0081, 0},
    {"idiv_bl_ff_error", {0xF6, 0xFB}, 0xFF80, 0, 0xFF, true, 0xFF80, 0},  // -128 / -1
    {"idiv_bx_1", {0xF7, 0xFB}, 0x8001, 0xFFFF, 1, false, 0x8001, 0},      // -32767 / 1
    {"idiv_bx_1_error", {0xF7, 0xFB}, 0x8000, 0, 1, true, 0x8000, 0},      // 32768 / 1
    {"idiv_bx_ffff", {0xF7, 0xFB}, 0x7FFF, 0, 0xFFFF, false, 0x8001, 0},
    {"idiv_bx_ffff_small", {0xF7, 0xFB}, 0x0005, 0, 0xFFFF, false, 0xFFFB, 0},
    {"idiv_bx_ffff_error", {0xF7, 0xFB}, 0x8000, 0xFFFF, 0xFFFF, true, 0x8000, 0xFFFF},  // -32768 / -1
};

class Edge : public testing::TestWithParam<EdgeCase> {};

TEST_P(Edge, Runs) {
  const EdgeCase& c = GetParam();
  cpu8086::Cpu cpu;
  std::vector<uint8_t> code = c.code;
  code.push_back(0xF4);
  load(cpu, code);
  cpu8086::Registers r = initial_registers();
  r.ax = c.ax;
  r.dx = c.dx;
  r.bx = c.bx;
  cpu.set_registers(r);
  cpu.intercept(0);
  cpu8086::StopInfo stop = cpu.run(10);
  EXPECT_EQ(stop.reason, c.divide_error ? Stop::INTERRUPT : Stop::HALT);
  if (c.divide_error) {
    EXPECT_EQ(stop.vector, 0);
  }
  EXPECT_EQ(cpu.registers().ax, c.ax_after);
  EXPECT_EQ(cpu.registers().dx, c.dx_after);
}

INSTANTIATE_TEST_SUITE_P(, Edge, testing::ValuesIn(EDGES),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// AAM 0 from all flags clear and from all set: ZF and PF set, SF, OF, AF and
// CF clear, TF, IF and DF as they were; the divide error through the vector
// table pushes those flags.
TEST(AamByZero, LeavesTheFlagsOfAZeroResult) {
  for (uint16_t before : {uint16_t{0xF002}, uint16_t{0xFFD7}}) {
    uint16_t expected = static_cast<uint16_t>((before & ~0x08D5) | cpu8086::ZERO | cpu8086::PARITY);
    for (bool intercepted : {true, false}) {
      SCOPED_TRACE(testing::Message() << std::hex << before << (intercepted ? " intercepted" : ""));
      cpu8086::Cpu cpu;
      load(cpu, {0xD4, 0x00, 0xF4});
      poke(cpu, 0, {0x00, 0x02, 0x00, 0x10});  // the handler at 1000:0200: hlt
      poke(cpu, cpu8086::linear(CODE, 0x0200), {0xF4});
      cpu8086::Registers r = initial_registers();
      r.flags = before;
      cpu.set_registers(r);
      cpu.intercept(0, intercepted);
      cpu8086::StopInfo stop = cpu.run(10);
      if (intercepted) {
        EXPECT_EQ(stop.reason, Stop::INTERRUPT);
        EXPECT_EQ(cpu.registers().flags, expected);
      } else {
        EXPECT_EQ(stop.reason, Stop::HALT);
        EXPECT_EQ(peek_word(cpu, cpu8086::linear(STACK, 0x00FE)), expected);
      }
    }
  }
}

}  // namespace
