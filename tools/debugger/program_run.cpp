#include "debugger/program_run.h"

namespace debugger {

namespace {

// Between two looks at a pause or a changed set of breakpoints when none
// is set: small enough to answer a pause at once, large enough to cost
// nothing.
constexpr uint64_t FREE_RUN_CHUNK = uint64_t{1} << 20;

}  // namespace

ProgramRun::ProgramRun(DosMachine& machine, const debug_info::DebugInfo& info, const debug_info::Index& index,
                       RunListener& listener)
    : machine_(machine), info_(info), index_(index), listener_(listener) {}

ProgramRun::~ProgramRun() { terminate(); }

void ProgramRun::start() { thread_ = std::thread([this] { thread_main(); }); }

bool ProgramRun::command(Command command) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_ || over_) return false;
  pending_ = command;
  begun_ = true;
  running_ = true;
  wake_.notify_all();
  return true;
}

void ProgramRun::pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_) machine_.cpu().request_stop();
}

void ProgramRun::stop_at_entry() {
  std::lock_guard<std::mutex> lock(mutex_);
  begun_ = true;
}

void ProgramRun::terminate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    terminating_ = true;
    wake_.notify_all();
  }
  machine_.cpu().request_stop();
  if (thread_.joinable()) thread_.join();
}

void ProgramRun::set_breakpoints(const std::set<uint32_t>& addresses) {
  std::lock_guard<std::mutex> lock(mutex_);
  breakpoints_ = addresses;
  ++breakpoint_generation_;
}

bool ProgramRun::stopped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return begun_ && !running_ && !over_;
}

bool ProgramRun::over() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return over_;
}

uint16_t ProgramRun::stop_ip() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fault_ ? fault_ip_ : machine_.cpu().registers().ip;
}

bool ProgramRun::inspect(const std::function<void(DosMachine&)>& work) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!begun_ || running_ || over_) return false;
  work(machine_);
  return true;
}

void ProgramRun::thread_main() {
  for (;;) {
    Command next;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return pending_ != Command::NONE || terminating_; });
      if (terminating_) return;
      next = pending_;
      pending_ = Command::NONE;
    }
    execute(next);
    if (over()) return;
  }
}

void ProgramRun::execute(Command command) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    code_segment_ = code_segment_ ? code_segment_ : machine_.cpu().registers().cs;
  }
  StopEvent event;
  if (fault_) {
    event.reason = "";  // after a fault the run ends
  } else if (command == Command::CONTINUE || (command == Command::STEP_OUT && in_main())) {
    event = run_free();
  } else {
    event = step(command, place());
  }
  bool ended = fault_ ? event.reason != "exception" : machine_.finished();
  if (ended || terminating()) {
    machine_.flush_output();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_ = false;
      over_ = true;
    }
    if (!terminating()) listener_.exited(machine_.result());
    return;
  }
  machine_.flush_output();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  listener_.stopped(event);
}

bool ProgramRun::terminating() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return terminating_;
}

bool ProgramRun::in_main() const {
  const debug_info::Function* function = index_.function_at(machine_.cpu().registers().ip);
  return function == nullptr || function->main;
}

void ProgramRun::refresh_breakpoints() {
  uint64_t generation = breakpoint_generation_.load();
  if (generation == seen_generation_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  local_breakpoints_ = breakpoints_;
  seen_generation_ = breakpoint_generation_.load();
}

bool ProgramRun::at_breakpoint(const cpu8086::Registers& registers) const {
  return registers.cs == code_segment_ && local_breakpoints_.count(registers.ip) != 0;
}

// One instruction, or a chunk of them when `chunk`; the stop event when the
// run must stop for a reason of its own (the end, a fault, a pause).
std::optional<StopEvent> ProgramRun::advance(uint64_t budget) {
  cpu8086::StopInfo stop = machine_.advance(budget);
  if (machine_.finished()) return fault_or_end(stop);
  if (stop.reason == cpu8086::Stop::REQUESTED) return StopEvent{"pause", ""};
  return std::nullopt;
}

StopEvent ProgramRun::fault_or_end(const cpu8086::StopInfo& stop) {
  RunResult result = machine_.result();
  if (result.kind != RunResult::Kind::STOPPED) return {"end", ""};
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = true;
  fault_ip_ = stop.at_ip;
  return {"exception", result.message};
}

StopEvent ProgramRun::run_free() {
  for (;;) {
    refresh_breakpoints();
    bool none = local_breakpoints_.empty();
    if (std::optional<StopEvent> event = advance(none ? FREE_RUN_CHUNK : 1)) return *event;
    if (!none && at_breakpoint(machine_.cpu().registers())) return {"breakpoint", ""};
  }
}

ProgramRun::Place ProgramRun::place() const {
  cpu8086::Registers registers = machine_.cpu().registers();
  return {registers.ip, registers.bp, registers.sp, index_.source_line_at(registers.ip)};
}

StopEvent ProgramRun::step(Command command, const Place& start) {
  for (;;) {
    refresh_breakpoints();
    if (std::optional<StopEvent> event = advance(1)) return *event;
    cpu8086::Registers registers = machine_.cpu().registers();
    if (at_breakpoint(registers)) return {"breakpoint", ""};
    if (registers.cs == code_segment_ && step_done(command, start, place())) return {"step", ""};
  }
}

bool ProgramRun::step_done(Command command, const Place& start, const Place& now) const {
  if (command == Command::STEP_OUT) return now.sp >= start.bp + 4u;
  if (!index_.is_line_start(now.ip)) return false;
  bool moved = now.line != start.line || now.bp != start.bp;
  if (command == Command::NEXT) return moved && now.bp >= start.bp;
  return moved;
}

}  // namespace debugger
