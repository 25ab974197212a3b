// The debugged program on a thread of its own: dosrun's machine, driven by
// the commands the session gives (continue, the three steps by source
// line, pause, terminate) through the stepper (stepper.h, which says what
// each command does) and stopping at breakpoints. Each stop, and the end of
// the run, is told through the listener; between a stop and the next
// command the thread waits, and the session may read and change the
// machine (inspect() hands it over under the run's lock).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "debuginfo/debug_info.h"
#include "debugger/stepper.h"
#include "dosrun/machine.h"

namespace debugger {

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
  void thread_main();
  void execute();
  bool terminating() const;
  void refresh_breakpoints();

  DosMachine& machine_;
  RunListener& listener_;
  Stepper stepper_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Command pending_ = Command::NONE;
  bool begun_ = false;
  bool running_ = false;
  bool over_ = false;
  bool terminating_ = false;
  std::set<uint32_t> breakpoints_;
  std::atomic<uint64_t> breakpoint_generation_{0};
  uint64_t seen_generation_ = 0;  // the run thread's
  std::thread thread_;
};

}  // namespace debugger
