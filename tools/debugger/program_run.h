// The debugged program on a thread of its own: dosrun's machine, driven by
// the commands the session gives (continue, the three steps by source
// line, pause, terminate) and stopping at breakpoints. Each stop, and the
// end of the run, is told through the listener; between a stop and the
// next command the thread waits, and the session may read and change the
// machine (inspect() hands it over under the run's lock).
//
// Steps, in terms of the frame (BP) and the source line where they start:
//   step in   to the next place where a line's code begins, on another line
//             or in another frame
//   next      the same, but not in a frame deeper than the start
//   step out  until the current function has returned (SP above its
//             return address); in the main program, as continue
// A breakpoint, a pause or the program's end stop any of them. Breakpoints
// are the core's; a call that a step does not enter runs at full speed to a
// breakpoint at its return. A fault (a
// divide error, a jump into memory that holds no code, a wrapped stack)
// stops the run as an exception where it happened; the next command then
// ends the run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "debuginfo/debug_info.h"
#include "dosrun/machine.h"

namespace debugger {

enum class Command { NONE, CONTINUE, STEP_IN, NEXT, STEP_OUT, TERMINATE };

struct StopEvent {
  std::string reason;       // "breakpoint", "step", "pause", "exception", "entry"
  std::string description;  // the fault's message for "exception"
};

class RunListener {
 public:
  virtual ~RunListener() = default;
  virtual void stopped(const StopEvent& event) = 0;
  virtual void exited(const RunResult& result) = 0;
};

class ProgramRun {
 public:
  ProgramRun(DosMachine& machine, const debug_info::Index& index, RunListener& listener);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Starts the thread, which waits for the first command.
  void start();
  // Hands a command to the thread; ignored while it is running one.
  // Returns false when the run is not stopped.
  bool command(Command command);
  void pause();
  // Counts the run as stopped where it stands, before its first
  // instruction (a launch that stops on entry).
  void stop_at_entry();
  // Ends the run and the thread.
  void terminate();

  // Breakpoints by code address (offset in the code segment).
  void set_breakpoints(const std::set<uint32_t>& addresses);

  // True once the run has begun (a command, or a stop on entry) and while
  // it is not running and not over.
  bool stopped() const;
  bool over() const;
  // Where the run stands: the fault's own address after an exception.
  uint16_t stop_ip() const;
  // Runs `work` on the machine while the run is stopped; false when it is
  // running or over.
  bool inspect(const std::function<void(DosMachine&)>& work);

 private:
  struct Place {
    uint16_t ip = 0, bp = 0, sp = 0;
    uint32_t line = 0;
  };

  void thread_main();
  void execute(Command command);
  StopEvent run_free();
  StopEvent step(Command command, const Place& start);
  bool step_done(Command command, const Place& start, const Place& now) const;
  Place place() const;
  bool in_main() const;
  bool terminating() const;
  void refresh_breakpoints();
  bool at_breakpoint(const cpu8086::Registers& registers) const;
  std::optional<StopEvent> advance(uint64_t budget);
  std::optional<StopEvent> run_to_return(uint16_t address, uint16_t sp);
  uint32_t code_address(uint32_t offset) const;
  StopEvent fault_or_end(const cpu8086::StopInfo& stop);

  DosMachine& machine_;
  const debug_info::Index& index_;
  RunListener& listener_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Command pending_ = Command::NONE;
  bool begun_ = false;
  bool running_ = false;
  bool over_ = false;
  bool terminating_ = false;
  bool fault_ = false;
  uint16_t fault_ip_ = 0;
  uint16_t code_segment_ = 0;
  std::set<uint32_t> breakpoints_;
  std::atomic<uint64_t> breakpoint_generation_{0};
  std::atomic<bool> pause_requested_{false};  // a stop asked for is a pause, not a refresh

  // The run thread's own copy of the breakpoints.
  std::set<uint32_t> local_breakpoints_;
  uint64_t seen_generation_ = 0;
  std::thread thread_;
};

}  // namespace debugger
