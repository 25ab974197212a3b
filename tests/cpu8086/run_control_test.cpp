// Run control: exact budgets across blocks, the instruction count, HLT,
// interrupts intercepted or taken through the vector table, enter_interrupt,
// port I/O with and without hooks, the opt-in stop at a push that would
// wrap the stack, request_stop from another thread, and reset.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "capture.h"
#include "machine.h"

namespace {

using namespace cpu8086_test;
using cpu8086::Stop;
using cpu8086_check::memory_difference;
using cpu8086_check::register_difference;

// mov cx, 5 / inc ax / inc bx / loop -4 / add ax, bx / hlt: 18 instructions.
const std::vector<uint8_t> LOOP = {0xB9, 0x05, 0x00, 0x40, 0x43, 0xE2, 0xFC, 0x01, 0xD8, 0xF4};
constexpr uint64_t LOOP_LENGTH = 18;


TEST(Budget, RunDoesExactlyTheBudgetAsSteps) {
  for (uint64_t n = 0; n <= LOOP_LENGTH; ++n) {
    cpu8086::Cpu run, stepped;
    load(run, LOOP);
    load(stepped, LOOP);
    cpu8086::StopInfo stop = run.run(n);
    for (uint64_t i = 0; i < n; ++i) stepped.step();
    EXPECT_EQ(stop.reason, n == LOOP_LENGTH ? Stop::HALT : Stop::BUDGET) << "budget " << n;
    EXPECT_EQ(run.instructions(), n) << "budget " << n;
    EXPECT_EQ(register_difference(stepped.registers(), run.registers()), std::nullopt) << "budget " << n;
  }
}

TEST(Budget, RunsResumeWhereTheyStopped) {
  cpu8086::Cpu cpu;
  load(cpu, LOOP);
  EXPECT_EQ(cpu.run(7).reason, Stop::BUDGET);
  EXPECT_EQ(cpu.run(4).reason, Stop::BUDGET);
  cpu8086::StopInfo stop = cpu.run(1000);
  EXPECT_EQ(stop.reason, Stop::HALT);
  EXPECT_EQ(cpu.instructions(), LOOP_LENGTH);
  EXPECT_EQ(cpu.registers().ax, 10);  // 5 + 5
  EXPECT_EQ(stop.at_ip, START + 9);
  EXPECT_EQ(cpu.registers().ip, START + 10);
}

struct InterruptCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t flags, bx;
  uint8_t vector;
  uint16_t return_ip;  // pushed, or where ip stands after an intercepted one
};

const InterruptCase INTERRUPTS[] = {
    {"int_21h", {0xCD, 0x21, 0xF4}, 0xF002, 0, 0x21, START + 2},
    {"int3", {0xCC, 0xF4}, 0xF002, 0, 3, START + 1},
    {"into_with_overflow", {0xCE, 0xF4}, 0xF802, 0, 4, START + 1},
    {"divide_by_zero", {0xF6, 0xF3, 0xF4}, 0xF002, 0, 0, START + 2},          // div bl, BL = 0
    {"divide_overflow_prefixed", {0x2E, 0xF7, 0xF3, 0xF4}, 0xF002, 1, 0, START + 3},  // div bx, DX:AX / 1
};

cpu8086::Registers interrupt_registers(const InterruptCase& c) {
  cpu8086::Registers r = initial_registers();
  r.flags = c.flags | cpu8086::INTERRUPT_ENABLE;
  r.bx = c.bx;
  r.dx = 0x0100;
  return r;
}

class Interrupt : public testing::TestWithParam<InterruptCase> {};

// Intercepted: the run stops with nothing pushed and ip past the instruction.
TEST_P(Interrupt, Stops) {
  const InterruptCase& c = GetParam();
  cpu8086::Cpu cpu;
  load(cpu, c.code);
  cpu.set_registers(interrupt_registers(c));
  cpu.intercept(c.vector);
  cpu8086::StopInfo stop = cpu.run(100);
  EXPECT_EQ(stop.reason, Stop::INTERRUPT);
  EXPECT_EQ(stop.vector, c.vector);
  EXPECT_EQ(stop.at_cs, CODE);
  EXPECT_EQ(stop.at_ip, START);
  EXPECT_EQ(cpu.registers().ip, c.return_ip);
  EXPECT_EQ(cpu.registers().sp, 0x0100);
  EXPECT_EQ(cpu.instructions(), 1u);
}

// Not intercepted: FLAGS, CS and the return address go on the stack, IF is
// cleared, and CS:IP come from the vector table; enter_interrupt after an
// intercepted stop does the same.
TEST_P(Interrupt, Taken) {
  const InterruptCase& c = GetParam();
  for (bool entered_by_host : {false, true}) {
    cpu8086::Cpu cpu;
    load(cpu, c.code);
    poke(cpu, c.vector * 4u, {0x00, 0x02, 0x00, 0x10});  // handler 1000:0200: hlt
    poke(cpu, cpu8086::linear(CODE, 0x0200), {0xF4});
    cpu.set_registers(interrupt_registers(c));
    if (entered_by_host) {
      cpu.intercept(c.vector);
      ASSERT_EQ(cpu.run(100).reason, Stop::INTERRUPT);
      cpu.enter_interrupt(c.vector);
    }
    cpu8086::StopInfo stop = cpu.run(100);
    EXPECT_EQ(stop.reason, Stop::HALT);
    EXPECT_EQ(stop.at_ip, 0x0200);
    cpu8086::Registers r = cpu.registers();
    EXPECT_EQ(r.sp, 0x0100 - 6);
    EXPECT_EQ(peek_word(cpu, cpu8086::linear(STACK, 0x00FA)), c.return_ip);
    EXPECT_EQ(peek_word(cpu, cpu8086::linear(STACK, 0x00FC)), CODE);
    EXPECT_TRUE(peek_word(cpu, cpu8086::linear(STACK, 0x00FE)) & cpu8086::INTERRUPT_ENABLE);
    EXPECT_FALSE(r.flags & cpu8086::INTERRUPT_ENABLE);
  }
}

INSTANTIATE_TEST_SUITE_P(, Interrupt, testing::ValuesIn(INTERRUPTS),
                         [](const testing::TestParamInfo<InterruptCase>& info) { return info.param.name; });

TEST(Interrupts, IntoWithoutOverflowFallsThrough) {
  cpu8086::Cpu cpu;
  load(cpu, {0xCE, 0xF4});
  cpu.intercept(4);
  EXPECT_EQ(cpu.run(100).reason, Stop::HALT);
}

TEST(Halt, StopsPastTheInstruction) {
  cpu8086::Cpu cpu;
  load(cpu, {0x90, 0xF4, 0x90});
  cpu8086::StopInfo stop = cpu.run(100);
  EXPECT_EQ(stop.reason, Stop::HALT);
  EXPECT_EQ(stop.at_ip, START + 1);
  EXPECT_EQ(cpu.registers().ip, START + 2);
  EXPECT_EQ(cpu.instructions(), 2u);
}

TEST(Ports, WithoutHooksStopBeforeTheInstruction) {
  for (uint8_t port_op : {0xE6, 0xE4, 0xEE, 0xED}) {
    cpu8086::Cpu cpu;
    std::vector<uint8_t> code = {0xB0, 0x05, port_op};  // mov al, 5 / the port instruction
    if (port_op < 0xEC) code.push_back(0x40);
    code.push_back(0xF4);
    load(cpu, code);
    cpu8086::StopInfo stop = cpu.run(100);
    EXPECT_EQ(stop.reason, Stop::PORT_IO) << int(port_op);
    EXPECT_EQ(stop.at_ip, START + 2);
    EXPECT_EQ(cpu.registers().ip, START + 2);
    EXPECT_EQ(cpu.registers().ax, 5);
    EXPECT_EQ(cpu.instructions(), 1u);
  }
}

struct WrapCase {
  const char* name;
  std::vector<uint8_t> instruction;
  uint16_t sp;  // just below what the instruction pushes
};

// Each instruction after a NOP, with SP too low for all it pushes.
const WrapCase STACK_WRAPS[] = {
    {"push_ax", {0x50}, 0x0000},
    {"push_sp", {0x54}, 0x0001},
    {"push_es", {0x06}, 0x0000},
    {"push_register_rm", {0xFF, 0xF1}, 0x0001},  // push cx
    {"push_memory", {0xFF, 0x37}, 0x0000},       // push word [bx]
    {"pushf", {0x9C}, 0x0001},
    {"call_near", {0xE8, 0x00, 0x00}, 0x0000},
    {"call_register", {0xFF, 0xD3}, 0x0001},      // call bx
    {"call_far", {0x9A, 0x00, 0x02, 0x00, 0x10}, 0x0003},
    {"call_far_memory", {0xFF, 0x1F}, 0x0002},    // call far [bx]
    {"int_via_table", {0xCD, 0x60}, 0x0005},
    {"divide_error_via_table", {0xF6, 0xF3}, 0x0004},  // div bl, BL = 0
};

class StackWrapStop : public testing::TestWithParam<WrapCase> {};

// The run stops at the instruction with nothing pushed and nothing changed;
// without the stop the same instruction wraps SP, as the 8086 does.
TEST_P(StackWrapStop, Push) {
  const WrapCase& c = GetParam();
  std::vector<uint8_t> code = {0x90};
  code.insert(code.end(), c.instruction.begin(), c.instruction.end());
  code.push_back(0xF4);
  for (bool stop_on : {true, false}) {
    SCOPED_TRACE(stop_on ? "stop on" : "stop off");
    cpu8086::Cpu cpu;
    load(cpu, code);
    poke(cpu, cpu8086::linear(CODE, 0x0200), {0xF4});
    poke(cpu, 0x60 * 4, {0x00, 0x02, 0x00, 0x10});
    poke(cpu, 0, {0x00, 0x02, 0x00, 0x10});
    poke(cpu, cpu8086::linear(DATA, 0x0200), {0x00, 0x02, 0x00, 0x10});  // for call far [bx]
    cpu8086::Registers before = initial_registers();
    before.sp = c.sp;
    before.bx = 0x0200;
    cpu.set_registers(before);
    cpu.stop_on_stack_wrap(stop_on);
    cpu8086::StopInfo stop = cpu.run(100);
    if (!stop_on) {
      EXPECT_EQ(stop.reason, Stop::HALT);
      EXPECT_GT(cpu.registers().sp, 0xFFF0);
      continue;
    }
    EXPECT_EQ(stop.reason, Stop::STACK_WRAP);
    EXPECT_EQ(stop.at_cs, CODE);
    EXPECT_EQ(stop.at_ip, START + 1);
    before.ip = START + 1;
    EXPECT_EQ(register_difference(before, cpu.registers()), std::nullopt);
    EXPECT_EQ(cpu.registers().cs, CODE);
    EXPECT_EQ(cpu.instructions(), 1u);
    for (uint32_t offset = 0xFFFA; offset <= 0xFFFF; ++offset) {
      EXPECT_EQ(cpu.peek(cpu8086::linear(STACK, static_cast<uint16_t>(offset))), 0) << offset;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, StackWrapStop, testing::ValuesIn(STACK_WRAPS),
                         [](const testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

// Down to SP = 0 is no wrap, nor is a pop from FFFEh to 0 (a .COM's last RET).
TEST(StackWrap, PushToZeroAndPopPastTopRunOn) {
  cpu8086::Cpu cpu;
  load(cpu, {0x50, 0x58, 0x58, 0xF4});  // push ax / pop ax / pop ax / hlt
  cpu8086::Registers r = initial_registers();
  r.sp = 0x0002;
  cpu.set_registers(r);
  cpu.stop_on_stack_wrap();
  EXPECT_EQ(cpu.run(100).reason, Stop::HALT);
  EXPECT_EQ(cpu.registers().sp, 0x0004);
  r.sp = 0xFFFE;
  r.ip = START + 2;
  cpu.set_registers(r);
  EXPECT_EQ(cpu.run(100).reason, Stop::HALT);
  EXPECT_EQ(cpu.registers().sp, 0x0000);
}

// The host's interrupt entry refuses a frame that would wrap, changing nothing.
TEST(StackWrap, HostInterruptEntry) {
  for (uint16_t sp : {0x0005, 0x0006}) {
    cpu8086::Cpu cpu;
    load(cpu, {0xF4});
    cpu8086::Registers r = initial_registers();
    r.sp = sp;
    cpu.set_registers(r);
    cpu.stop_on_stack_wrap();
    EXPECT_EQ(cpu.enter_interrupt(0x60), sp == 0x0006) << sp;
    EXPECT_EQ(cpu.registers().sp, sp == 0x0006 ? 0 : sp) << sp;
    EXPECT_EQ(cpu.registers().cs, sp == 0x0006 ? 0 : CODE) << sp;
  }
}

class RecordingPorts : public cpu8086::PortHooks {
 public:
  uint8_t read_port(uint16_t port) override {
    reads.push_back(port);
    return static_cast<uint8_t>(port ^ 0xA5);
  }
  void write_port(uint16_t port, uint8_t value) override { writes.emplace_back(port, value); }
  std::vector<uint16_t> reads;
  std::vector<std::pair<uint16_t, uint8_t>> writes;
};

TEST(Ports, HooksServeBytesAndWords) {
  cpu8086::Cpu cpu;
  RecordingPorts ports;
  cpu.set_port_hooks(&ports);
  // in al, 60h / mov bl, al / mov dx, 3F8h / in ax, dx / mov ax, 1234h / out 70h, ax / out dx, al / hlt
  load(cpu, {0xE4, 0x60, 0x88, 0xC3, 0xBA, 0xF8, 0x03, 0xED, 0x89, 0xC1, 0xB8, 0x34, 0x12, 0xE7, 0x70, 0xEE, 0xF4});
  ASSERT_EQ(cpu.run(100).reason, Stop::HALT);
  EXPECT_EQ(cpu.registers().bx & 0xFF, 0x60 ^ 0xA5);
  EXPECT_EQ(cpu.registers().cx, ((0x3F9 ^ 0xA5) & 0xFF) << 8 | ((0x3F8 ^ 0xA5) & 0xFF));
  EXPECT_EQ(ports.reads, (std::vector<uint16_t>{0x60, 0x3F8, 0x3F9}));
  EXPECT_EQ(ports.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x70, 0x34}, {0x71, 0x12}, {0x3F8, 0x34}}));
}

// Endless loops of one block each: a jump to itself, and a conditional jump
// back to the head of its own block (a side exit that never leaves).
TEST(RequestStop, FromAnotherThreadEndsARun) {
  const std::vector<std::vector<uint8_t>> loops = {
      {0xEB, 0xFE},                    // jmp $
      {0x40, 0x39, 0xC0, 0x74, 0xFB},  // l: inc ax / cmp ax, ax / jz l
  };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  GTEST_SKIP() << "the WebAssembly build has no threads";
#endif
  for (const std::vector<uint8_t>& code : loops) {
    cpu8086::Cpu cpu;
    load(cpu, code);
    std::thread stopper([&cpu] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      cpu.request_stop();
    });
    cpu8086::StopInfo stop = cpu.run(~0ull);
    stopper.join();
    EXPECT_EQ(stop.reason, Stop::REQUESTED) << code.size();
    EXPECT_GT(cpu.instructions(), 0u);
    EXPECT_EQ(cpu.registers().ip, START);
    EXPECT_EQ(cpu.run(3).reason, Stop::BUDGET);  // the request is spent
  }
}

// A used Cpu, once reset, runs as a new one: none of its memory, decoded
// code, count, intercepts, port hooks, stops asked for or registers remain.
TEST(Reset, RunsAsANewCpu) {
  cpu8086::Cpu used, fresh;
  RecordingPorts ports;
  used.set_port_hooks(&ports);
  used.intercept(0x21);
  used.stop_on_stack_wrap();
  load(used, {0x40, 0x50, 0xE4, 0x60, 0xCD, 0x21, 0xF4});  // inc ax / push ax / in al, 60h / int 21h / hlt
  ASSERT_EQ(used.run(100).reason, Stop::INTERRUPT);
  used.request_stop();
  used.reset();
  ports.reads.clear();

  auto registers_at = [](uint16_t ip, uint16_t sp) {
    cpu8086::Registers r = initial_registers();
    r.ip = ip;
    r.sp = sp;
    return r;
  };
  auto expect_same = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(register_difference(fresh.registers(), used.registers()), std::nullopt);
    EXPECT_EQ(used.instructions(), fresh.instructions());
    EXPECT_EQ(memory_difference(fresh.memory(), used.memory()), std::nullopt);
  };
  expect_same("after the reset");
  // Zero bytes where the old code was decoded; a push that wraps; port I/O
  // without hooks; an interrupt through the (zero) vector table.
  const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> runs = {
      {START, {}}, {0x0300, {0x50, 0xE4, 0x60}}, {0x0400, {0xCD, 0x21}}};
  for (const auto& [ip, code] : runs) {
    for (cpu8086::Cpu* cpu : {&used, &fresh}) {
      cpu->store(cpu8086::linear(CODE, ip), code.data(), code.size());
      cpu->set_registers(registers_at(ip, 0));
    }
    cpu8086::StopInfo a = used.run(20), b = fresh.run(20);
    EXPECT_EQ(a.reason, b.reason) << ip;
    EXPECT_EQ(a.at_ip, b.at_ip) << ip;
    expect_same(code.empty() ? "zeros" : "code");
  }
  EXPECT_TRUE(ports.reads.empty());
}

}  // namespace
