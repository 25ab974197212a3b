// The stepping of a debugged program, without threads: dosrun's machine
// advanced under one command at a time (continue, the three steps by source
// line) by slices of a bounded number of instructions, each slice answering
// "still going" or the stop it came to. veldrin-debug drives it from its
// run thread; the playground's engine drives it a slice at a time between
// the messages of its worker.
//
// Steps, in terms of the frame (BP) and the source line where they start:
//   step in   to the next place where a line's code begins, on another line
//             or in another frame
//   next      the same, but not in a frame deeper than the start
//   step out  until the current function has returned (SP above its
//             return address); in the main program, as continue
// A breakpoint, a pause or the program's end stop any of them. Breakpoints
// are the core's; a call that a step does not enter runs at full speed to a
// breakpoint at its return. A fault (a divide error, a jump into memory
// that holds no code, a wrapped stack) stops the run as an exception where
// it happened; the next command then ends the run.
//
// Single-threaded but for request_pause(), which any thread may call.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "debuginfo/debug_info.h"
#include "dosrun/machine.h"

namespace debugger {

enum class Command { NONE, CONTINUE, STEP_IN, NEXT, STEP_OUT, TERMINATE };

struct StopEvent {
  // "breakpoint", "step", "pause", "exception", or "end" when the run is
  // over (the machine's result() tells how it ended)
  std::string reason;
  std::string description;  // the fault's message for "exception"
};

class Stepper {
 public:
  // `machine` holds the loaded program; its code segment is taken now.
  Stepper(DosMachine& machine, const debug_info::Index& index);

  // Starts `command` from where the program stands; the slices that follow
  // carry it out. After a fault any command ends the run. A pause asked for
  // before it is dropped.
  void begin(Command command);
  // Runs at most `budget` instructions of the command begun: the stop it
  // came to, or none while it goes on (the budget spent, or the core
  // stopped from outside by something other than a pause).
  std::optional<StopEvent> advance(uint64_t budget);
  // The command begun stops as a pause at its next slice (at once when the
  // core is running it). Thread-safe.
  void request_pause();

  // Breakpoints by code address (offset in the code segment); takes effect
  // at once, also in the middle of a command.
  void set_breakpoints(const std::set<uint32_t>& addresses);

  // True between begin() and the stop of its command.
  bool running() const { return command_ != Command::NONE; }
  bool over() const { return over_; }
  // Where the run stands: the fault's own address after an exception.
  uint16_t stop_ip() const;

 private:
  struct Place {
    uint16_t ip = 0, bp = 0, sp = 0;
    uint32_t line = 0;
  };
  // A call being run at full speed to its return.
  struct Return {
    uint16_t address = 0, sp = 0;
    bool own_breakpoint = false;  // set for the return only
  };

  std::optional<StopEvent> run_free(uint64_t budget);
  std::optional<StopEvent> run_stepping(uint64_t budget);
  std::optional<StopEvent> run_to_return(uint64_t& budget, bool& interrupted);
  std::optional<StopEvent> machine_advance(uint64_t budget, bool& interrupted);
  std::optional<StopEvent> finish(StopEvent event);
  StopEvent fault_or_end(const cpu8086::StopInfo& stop);
  bool step_done(const Place& now) const;
  bool passing_call(const cpu8086::Registers& before) const;
  void begin_return(const cpu8086::Registers& before);
  void end_return();
  Place place() const;
  bool in_main() const;
  bool at_breakpoint(const cpu8086::Registers& registers) const;
  uint32_t code_address(uint32_t offset) const;

  DosMachine& machine_;
  const debug_info::Index& index_;
  uint16_t code_segment_ = 0;
  std::set<uint32_t> breakpoints_;

  Command command_ = Command::NONE;
  Place start_;
  std::optional<Return> return_;
  uint64_t begun_at_ = 0;  // the instruction count when the command began
  bool over_ = false;
  bool fault_ = false;
  uint16_t fault_ip_ = 0;
  std::atomic<bool> pause_requested_{false};
};

}  // namespace debugger
