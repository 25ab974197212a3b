// libFuzzer target: the 8086 core alone on any bytes. The first 28 bytes
// give the registers, the next one the interrupts the host intercepts,
// whether it serves ports and whether it stops at a stack wrap; the rest is
// stored at CS:IP (and, after the first stop, partly again over the code, as
// a host would patch it). The core must not crash or read out of bounds,
// every run must keep its budget exactly (a run that ends with Stop::BUDGET
// executed all of it, no other run more), a stack-wrap stop comes only
// with too little stack for the push, a breakpoint stop only at one of the
// two breakpoints the mode byte may ask for (with two watches), and the execution profile, when
// the mode byte turns it on, adds up to the instructions run. A second core,
// which translates every block into host code where it has the recompiler,
// runs the same input beside it and must agree after every run on the
// stop, the registers and the count, and at the end on memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cpu8086/cpu.h"

namespace {

// Small: a repeated string instruction is one instruction however long CX
// makes it, so a budget of n may cost n * 65535 steps.
constexpr uint64_t BUDGET = 512;
constexpr int RUNS = 8;

[[noreturn]] void report(const char* what) {
  std::fprintf(stderr, "cpu8086 fuzz finding: %s\n", what);
  std::abort();
}

class FixedPorts : public cpu8086::PortHooks {
 public:
  uint8_t read_port(uint16_t port) override { return static_cast<uint8_t>(port); }
  void write_port(uint16_t, uint8_t) override {}
};

cpu8086::Registers registers_from(const uint8_t* data, size_t size) {
  uint16_t words[14] = {};
  std::memcpy(words, data, size < sizeof words ? size : sizeof words);
  cpu8086::Registers r;
  r.ax = words[0], r.bx = words[1], r.cx = words[2], r.dx = words[3];
  r.sp = words[4], r.bp = words[5], r.si = words[6], r.di = words[7];
  r.cs = words[8], r.ds = words[9], r.es = words[10], r.ss = words[11];
  r.ip = words[12], r.flags = words[13];
  return r;
}

// The translating core's run agrees with the interpreting one's.
void compare(const cpu8086::Cpu& cpu, const cpu8086::Cpu& translated, cpu8086::StopInfo stop,
             cpu8086::StopInfo translated_stop) {
  if (stop.reason != translated_stop.reason || stop.vector != translated_stop.vector ||
      stop.at_cs != translated_stop.at_cs || stop.at_ip != translated_stop.at_ip)
    report("translated code stopped elsewhere");
  if (cpu.instructions() != translated.instructions()) report("translated code ran another count");
  cpu8086::Registers a = cpu.registers(), b = translated.registers();
  if (std::memcmp(&a, &b, sizeof a) != 0) report("translated code left other registers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One Cpu for all inputs, reset for each: a new one would cost more than
  // most runs (some 5 MB to allocate and clear).
  static cpu8086::Cpu cpu, translated;
  cpu.translate_after(cpu8086::Cpu::NEVER_TRANSLATE);
  translated.translate_after(0);
  cpu8086::Registers start = registers_from(data, size);
  size_t head = size < 29 ? size : 29;
  uint8_t mode = size >= 29 ? data[28] : 0;
  const uint8_t* code = data + head;
  size_t code_size = size - head;
  uint32_t entry = cpu8086::linear(start.cs, start.ip);
  FixedPorts ports;
  uint32_t breakpoints[2] = {};
  if (mode & 128) {  // the mode byte is there: so are the first two
    breakpoints[0] = (entry + data[0] % 16) & cpu8086::ADDRESS_MASK;
    breakpoints[1] = (entry + data[1] % 16) & cpu8086::ADDRESS_MASK;
  }
  for (cpu8086::Cpu* core : {&cpu, &translated}) {
    core->reset();
    core->set_registers(start);
    core->store(entry, code, code_size);
    if (mode & 1) core->set_port_hooks(&ports);
    if (mode & 2) core->intercept(0x21);
    if (mode & 4) core->intercept(0x00);
    if (mode & 8) core->intercept(0x03);
    if (mode & 32) core->stop_on_stack_wrap();
    if (mode & 64) core->set_profiling();
    if (mode & 128) {
      for (uint32_t at : breakpoints) core->set_breakpoint(at);
      core->set_watch(cpu8086::linear(start.ss, static_cast<uint16_t>(start.sp - 8)), 8);  // the stack's top
      core->set_watch((entry + data[2] % 32) & cpu8086::ADDRESS_MASK, 2);                  // the code
    }
  }

  for (int run = 0; run < RUNS; ++run) {
    uint64_t before = cpu.instructions();
    uint64_t budget = BUDGET >> run;
    cpu8086::StopInfo stop = cpu.run(budget);
    compare(cpu, translated, stop, translated.run(budget));
    uint64_t done = cpu.instructions() - before;
    if (done > budget) report("a run executed more than its budget");
    if (stop.reason == cpu8086::Stop::BUDGET && done != budget) report("a budget stop short of the budget");
    for (cpu8086::Cpu* core : {&cpu, &translated}) {
      if (stop.reason == cpu8086::Stop::PORT_IO) core->set_port_hooks(&ports);
      if (stop.reason == cpu8086::Stop::INTERRUPT && (mode & 16)) core->enter_interrupt(stop.vector);
    }
    if (stop.reason == cpu8086::Stop::HALT) break;
    if (stop.reason == cpu8086::Stop::BREAKPOINT) {
      uint32_t at = cpu8086::linear(stop.at_cs, stop.at_ip);
      if (!(mode & 128) || (at != breakpoints[0] && at != breakpoints[1])) report("a stop at no breakpoint");
    }
    if (stop.reason == cpu8086::Stop::WATCH && !(mode & 128)) report("a watch stop with no watch");
    if (stop.reason == cpu8086::Stop::STACK_WRAP) {
      if (cpu.registers().sp >= 6) report("a stack-wrap stop with room on the stack");
      break;
    }
    if (code_size > 0) {  // the host patches a byte of the code
      uint8_t patch = code[run % code_size];
      for (cpu8086::Cpu* core : {&cpu, &translated}) core->store((entry + run) & cpu8086::ADDRESS_MASK, &patch, 1);
    }
  }
  if (std::memcmp(cpu.memory(), translated.memory(), cpu8086::MEMORY_SIZE) != 0)
    report("translated code left other memory");
  if (mode & 64) {
    uint64_t counted = 0;
    for (const cpu8086::ProfileCount& p : cpu.profile()) counted += p.count;
    if (counted != cpu.instructions()) report("a profile that does not add up to the instructions run");
  }
  return 0;
}
