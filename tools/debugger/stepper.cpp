#include "debugger/stepper.h"

#include <algorithm>

namespace debugger {

namespace {

constexpr uint8_t CALL_NEAR = 0xE8;  // the only call the compiler writes
constexpr uint16_t CALL_NEAR_LENGTH = 3;

}  // namespace

Stepper::Stepper(DosMachine& machine, const debug_info::Index& index)
    : machine_(machine), index_(index), code_segment_(machine.cpu().registers().cs) {}

// A pause asked for before the command is none of its own.
void Stepper::begin(Command command) {
  pause_requested_ = false;
  begun_at_ = machine_.cpu().instructions();
  bool free = command == Command::CONTINUE || (command == Command::STEP_OUT && in_main());
  command_ = free ? Command::CONTINUE : command;
  start_ = place();
}

void Stepper::request_pause() {
  pause_requested_ = true;
  machine_.cpu().request_stop();
}

std::optional<StopEvent> Stepper::advance(uint64_t budget) {
  if (!running()) return std::nullopt;
  if (fault_ || over_) {
    over_ = true;
    return finish({"end", ""});
  }
  std::optional<StopEvent> event = command_ == Command::CONTINUE ? run_free(budget) : run_stepping(budget);
  return event ? finish(*event) : event;
}

std::optional<StopEvent> Stepper::finish(StopEvent event) {
  command_ = Command::NONE;
  if (return_) end_return();
  pause_requested_ = false;  // a pause asked for this command is spent with it
  if (event.reason == "end") over_ = true;
  machine_.flush_output();
  return event;
}

// The core's own run, its stop served; the stop event when the run must
// stop for a reason of its own (the end, a fault, a pause). A stop asked for
// from outside for anything but a pause (new breakpoints to hand over) is
// no stop.
std::optional<StopEvent> Stepper::machine_advance(uint64_t budget, bool& interrupted) {
  cpu8086::StopInfo stop = machine_.advance(budget);
  interrupted = stop.reason == cpu8086::Stop::REQUESTED;
  if (machine_.finished()) return fault_or_end(stop);
  if (interrupted && pause_requested_.exchange(false)) return StopEvent{"pause", ""};
  return std::nullopt;
}

StopEvent Stepper::fault_or_end(const cpu8086::StopInfo& stop) {
  RunResult result = machine_.result();
  if (result.kind != RunResult::Kind::STOPPED) return {"end", ""};
  fault_ = true;
  fault_ip_ = stop.at_ip;
  return {"exception", result.message};
}

// Through the DOS calls the machine serves on the way, until the budget is
// spent or the core is stopped from outside.
std::optional<StopEvent> Stepper::run_free(uint64_t budget) {
  cpu8086::Cpu& cpu = machine_.cpu();
  bool interrupted = false;
  while (budget > 0 && !interrupted) {
    uint64_t count = cpu.instructions();
    if (std::optional<StopEvent> event = machine_advance(budget, interrupted)) return event;
    uint64_t executed = cpu.instructions() - count;
    if (at_breakpoint(cpu.registers())) return StopEvent{"breakpoint", ""};
    if (executed == 0) break;
    budget -= std::min(executed, budget);
  }
  return std::nullopt;
}

// By single instructions; a call that the step is not to enter (next in
// the starting frame, any call of step out) runs at full speed to its return.
std::optional<StopEvent> Stepper::run_stepping(uint64_t budget) {
  cpu8086::Cpu& cpu = machine_.cpu();
  bool interrupted = false;
  while (budget > 0 && !interrupted) {
    if (return_) {
      if (std::optional<StopEvent> event = run_to_return(budget, interrupted)) return event;
      if (return_) return std::nullopt;
    } else {
      cpu8086::Registers before = cpu.registers();
      bool passing = passing_call(before);
      uint64_t count = cpu.instructions();
      if (std::optional<StopEvent> event = machine_advance(1, interrupted)) return event;
      if (cpu.instructions() == count) return std::nullopt;  // stopped from outside before it
      --budget;
      if (passing && cpu.registers().sp < before.sp) {
        begin_return(before);
        continue;
      }
    }
    cpu8086::Registers registers = cpu.registers();
    if (at_breakpoint(registers)) return StopEvent{"breakpoint", ""};
    if (registers.cs == code_segment_ && step_done(place())) return StopEvent{"step", ""};
  }
  return std::nullopt;
}

// Runs on towards the return of the call being passed: none when it came
// back (return_ then cleared) or when the budget or a stop from outside
// interrupted it, else the stop that came first.
std::optional<StopEvent> Stepper::run_to_return(uint64_t& budget, bool& interrupted) {
  cpu8086::Cpu& cpu = machine_.cpu();
  while (budget > 0 && !interrupted) {
    uint64_t count = cpu.instructions();
    if (std::optional<StopEvent> event = machine_advance(budget, interrupted)) return event;
    budget -= std::min(cpu.instructions() - count, budget);
    cpu8086::Registers r = cpu.registers();
    if (r.cs == code_segment_ && r.ip == return_->address && r.sp >= return_->sp) {
      end_return();
      return std::nullopt;
    }
    if (at_breakpoint(r)) return StopEvent{"breakpoint", ""};
  }
  return std::nullopt;
}

bool Stepper::passing_call(const cpu8086::Registers& before) const {
  return machine_.cpu().peek(code_address(before.ip)) == CALL_NEAR && before.cs == code_segment_ &&
         (command_ == Command::STEP_OUT || (command_ == Command::NEXT && before.bp >= start_.bp));
}

void Stepper::begin_return(const cpu8086::Registers& before) {
  return_ = Return{static_cast<uint16_t>(before.ip + CALL_NEAR_LENGTH), before.sp};
  machine_.cpu().set_breakpoint(code_address(return_->address));
}

void Stepper::end_return() {
  if (breakpoints_.count(return_->address) == 0) machine_.cpu().set_breakpoint(code_address(return_->address), false);
  return_.reset();
}

void Stepper::set_breakpoints(const std::set<uint32_t>& addresses) {
  breakpoints_ = addresses;
  cpu8086::Cpu& cpu = machine_.cpu();
  cpu.clear_breakpoints();
  for (uint32_t address : breakpoints_) cpu.set_breakpoint(code_address(address));
  if (return_) cpu.set_breakpoint(code_address(return_->address));
}

uint16_t Stepper::stop_ip() const { return fault_ ? fault_ip_ : machine_.cpu().registers().ip; }

bool Stepper::step_done(const Place& now) const {
  if (command_ == Command::STEP_OUT) return now.sp >= start_.bp + 4u;
  if (!index_.is_line_start(now.ip)) return false;
  bool moved = now.line != start_.line || now.bp != start_.bp;
  if (command_ == Command::NEXT) return moved && now.bp >= start_.bp;
  return moved;
}

Stepper::Place Stepper::place() const {
  cpu8086::Registers registers = machine_.cpu().registers();
  return {registers.ip, registers.bp, registers.sp, index_.source_line_at(registers.ip)};
}

bool Stepper::in_main() const {
  const debug_info::Function* function = index_.function_at(machine_.cpu().registers().ip);
  return function == nullptr || function->main;
}

uint32_t Stepper::code_address(uint32_t offset) const {
  return cpu8086::linear(code_segment_, static_cast<uint16_t>(offset));
}

// Only where the command has run something: the breakpoint it began at is
// the one it goes on from.
bool Stepper::at_breakpoint(const cpu8086::Registers& registers) const {
  return machine_.cpu().instructions() > begun_at_ && registers.cs == code_segment_ &&
         breakpoints_.count(registers.ip) != 0;
}

}  // namespace debugger
