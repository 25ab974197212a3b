// Superinstructions (cpu8086/superinstructions.h): code made of the
// compiler's idioms, which the decoder runs in groups, leaves the same state
// as the same code run one instruction at a time, whatever budget cuts it
// (in the middle of a group too), and so does the recompiler translating it;
// a group whose store hits the code after it leaves its block there.
#include <gtest/gtest.h>

#include <vector>

#include "machine.h"

namespace {

using namespace cpu8086_test;
using cpu8086::Stop;

const uint8_t ARRAY[] = {1, 0, 5, 0, 3, 0, 9, 0, 0, 0, 4, 0, 2, 0};

// The frame in the stack segment at `frame`: 0100h, or 0001h, where the
// local [bp-2] is a word across the end of the segment (the slow path of
// every load and store of it).
void load_idioms(cpu8086::Cpu& cpu, uint16_t frame) {
  cpu.reset();
  load(cpu, COMPILED_IDIOMS);
  cpu8086::Registers r = initial_registers();
  r.bp = frame;
  r.sp = static_cast<uint16_t>(frame - 4);
  cpu.set_registers(r);
  cpu.store(cpu8086::linear(DATA, 0), ARRAY, sizeof ARRAY);
}

uint16_t local(const cpu8086::Cpu& cpu, uint16_t offset) {
  return static_cast<uint16_t>(cpu.peek(cpu8086::linear(STACK, offset)) |
                               cpu.peek(cpu8086::linear(STACK, static_cast<uint16_t>(offset + 1))) << 8);
}

struct Snapshot {
  cpu8086::Registers r;
  uint16_t index, above;  // the locals [bp-2] and [bp-4]
  uint64_t instructions;
};

Snapshot snapshot(const cpu8086::Cpu& cpu) {
  uint16_t frame = cpu.registers().bp;
  return {cpu.registers(), local(cpu, static_cast<uint16_t>(frame - 2)), local(cpu, static_cast<uint16_t>(frame - 4)),
          cpu.instructions()};
}

void expect_same(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.r.ax, b.r.ax);
  EXPECT_EQ(a.r.bx, b.r.bx);
  EXPECT_EQ(a.r.cx, b.r.cx);
  EXPECT_EQ(a.r.si, b.r.si);
  EXPECT_EQ(a.r.di, b.r.di);
  EXPECT_EQ(a.r.ip, b.r.ip);
  EXPECT_EQ(a.r.flags, b.r.flags);
  EXPECT_EQ(a.index, b.index);
  EXPECT_EQ(a.above, b.above);
  EXPECT_EQ(a.instructions, b.instructions);
}

// A run of one instruction runs it alone, never its group: the reference.
std::vector<Snapshot> stepped(uint16_t frame) {
  cpu8086::Cpu cpu;
  load_idioms(cpu, frame);
  std::vector<Snapshot> states{snapshot(cpu)};
  while (cpu.step().reason == Stop::BUDGET) states.push_back(snapshot(cpu));
  states.push_back(snapshot(cpu));
  return states;
}

// The interpreter's groups, and the recompiler (where the core has one)
// translating the same blocks from their first entry, handing some of their
// ops to their handlers.
TEST(Groups, MatchStepsAtEveryBudget) {
  cpu8086::Cpu cpu;
  std::vector<uint32_t> thresholds = {cpu8086::Cpu::NEVER_TRANSLATE};
  if (cpu8086::Cpu::recompiles()) thresholds.push_back(0);
  for (uint16_t frame : {0x0100, 0x0001}) {
    for (uint32_t threshold : thresholds) {
      const std::vector<Snapshot> steps = stepped(frame);
      const uint64_t length = steps.back().instructions;
      ASSERT_EQ(steps.back().above, 3);  // 5, 9 and 4
      ASSERT_EQ(steps.back().index, 7);
      for (uint64_t budget = 1; budget < length; ++budget) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << ", budget " << budget << ", translated after "
                                        << threshold);
        load_idioms(cpu, frame);
        cpu.translate_after(threshold);
        ASSERT_EQ(cpu.run(budget).reason, Stop::BUDGET);
        expect_same(snapshot(cpu), steps[budget]);
        // The rest in one run, from inside whatever group the budget cut.
        ASSERT_EQ(cpu.run(length).reason, Stop::HALT);
        expect_same(snapshot(cpu), steps.back());
      }
    }
  }
}

// nop / mov ax, [ss:bp-2] / inc ax / mov [ss:bp-2], ax / jmp near +0, the
// local being the jump's displacement: the group's store makes it a jump
// to inc dx / hlt, past the hlt the decoded jump would reach.
TEST(Groups, StoreIntoOwnCodeEndsThem) {
  const std::vector<uint8_t> code = {0x90, 0x36, 0x8B, 0x46, 0xFE, 0x40, 0x36, 0x89,
                                     0x46, 0xFE, 0xE9, 0x00, 0x00, 0xF4, 0x42, 0xF4};
  cpu8086::Cpu cpu;
  load(cpu, code);
  cpu8086::Registers r = initial_registers();
  r.ss = CODE;
  r.bp = START + 13;  // [bp-2]: the jump's displacement
  cpu.set_registers(r);
  cpu8086::StopInfo stop = cpu.run(100);
  EXPECT_EQ(stop.reason, Stop::HALT);
  EXPECT_EQ(stop.at_ip, START + 15);
  EXPECT_EQ(cpu.registers().dx, 1);
  EXPECT_EQ(cpu.instructions(), 7u);
}

}  // namespace
