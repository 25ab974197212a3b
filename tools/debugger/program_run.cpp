#include "debugger/program_run.h"

namespace debugger {

namespace {

constexpr uint64_t NO_BUDGET = ~uint64_t{0};
constexpr uint8_t CALL_NEAR = 0xE8;  // the only call the compiler writes
constexpr uint16_t CALL_NEAR_LENGTH = 3;

}  // namespace

ProgramRun::ProgramRun(DosMachine& machine, const debug_info::Index& index, RunListener& listener)
    : machine_(machine), index_(index), listener_(listener) {}

ProgramRun::~ProgramRun() { terminate(); }

void ProgramRun::start() { thread_ = std::thread([this] { thread_main(); }); }

bool ProgramRun::command(Command command) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_ || over_) return false;
  pending_ = command;
  pause_requested_ = false;  // a pause asked for while stopped is no pause of this run
  begun_ = true;
  running_ = true;
  wake_.notify_all();
  return true;
}

void ProgramRun::pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!running_) return;
  pause_requested_ = true;
  machine_.cpu().request_stop();
}

void ProgramRun::stop_at_entry() {
  std::lock_guard<std::mutex> lock(mutex_);
  begun_ = true;
}

void ProgramRun::terminate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    terminating_ = true;
    pause_requested_ = true;
    wake_.notify_all();
  }
  machine_.cpu().request_stop();
  if (thread_.joinable()) thread_.join();
}

// A run in progress is stopped for a moment so that its thread hands the
// new set to the core.
void ProgramRun::set_breakpoints(const std::set<uint32_t>& addresses) {
  std::lock_guard<std::mutex> lock(mutex_);
  breakpoints_ = addresses;
  ++breakpoint_generation_;
  if (running_) machine_.cpu().request_stop();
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
  bool over = ended || terminating();
  machine_.flush_output();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    over_ = over;
  }
  if (!over) {
    listener_.stopped(event);
  } else if (!terminating()) {
    listener_.exited(machine_.result());
  }
}

bool ProgramRun::terminating() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return terminating_;
}

bool ProgramRun::in_main() const {
  const debug_info::Function* function = index_.function_at(machine_.cpu().registers().ip);
  return function == nullptr || function->main;
}

// The breakpoints given since the last look go to the core, on this thread:
// the core takes them only between runs.
void ProgramRun::refresh_breakpoints() {
  uint64_t generation = breakpoint_generation_.load();
  if (generation == seen_generation_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  local_breakpoints_ = breakpoints_;
  seen_generation_ = breakpoint_generation_.load();
  cpu8086::Cpu& cpu = machine_.cpu();
  cpu.clear_breakpoints();
  for (uint32_t address : local_breakpoints_) cpu.set_breakpoint(code_address(address));
}

uint32_t ProgramRun::code_address(uint32_t offset) const {
  return cpu8086::linear(code_segment_, static_cast<uint16_t>(offset));
}

bool ProgramRun::at_breakpoint(const cpu8086::Registers& registers) const {
  return registers.cs == code_segment_ && local_breakpoints_.count(registers.ip) != 0;
}

// A run of at most `budget` instructions; the stop event when the run must
// stop for a reason of its own (the end, a fault, a pause). A stop asked for
// only to hand the core new breakpoints is no stop.
std::optional<StopEvent> ProgramRun::advance(uint64_t budget) {
  cpu8086::StopInfo stop = machine_.advance(budget);
  if (machine_.finished()) return fault_or_end(stop);
  if (stop.reason == cpu8086::Stop::REQUESTED && pause_requested_.exchange(false)) return StopEvent{"pause", ""};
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
    if (std::optional<StopEvent> event = advance(NO_BUDGET)) return *event;
    if (at_breakpoint(machine_.cpu().registers())) return {"breakpoint", ""};
  }
}

// Runs until `address` is reached with SP at or above `sp` (the call that
// was made from there has returned), through the core's breakpoints; the
// stop event when another stop came first.
std::optional<StopEvent> ProgramRun::run_to_return(uint16_t address, uint16_t sp) {
  cpu8086::Cpu& cpu = machine_.cpu();
  bool own = local_breakpoints_.count(address) == 0;
  if (own) cpu.set_breakpoint(code_address(address));
  std::optional<StopEvent> event;
  for (;;) {
    refresh_breakpoints();
    if ((event = advance(NO_BUDGET))) break;
    cpu8086::Registers r = cpu.registers();
    if (r.cs == code_segment_ && r.ip == address && r.sp >= sp) break;
    if (at_breakpoint(r)) {
      event = StopEvent{"breakpoint", ""};
      break;
    }
  }
  if (own && local_breakpoints_.count(address) == 0) cpu.set_breakpoint(code_address(address), false);
  return event;
}

ProgramRun::Place ProgramRun::place() const {
  cpu8086::Registers registers = machine_.cpu().registers();
  return {registers.ip, registers.bp, registers.sp, index_.source_line_at(registers.ip)};
}

// By single instructions; a call that the step is not to enter (next in
// the starting frame, any call of step out) runs at full speed to its return.
StopEvent ProgramRun::step(Command command, const Place& start) {
  for (;;) {
    refresh_breakpoints();
    cpu8086::Registers before = machine_.cpu().registers();
    bool passing_call = machine_.cpu().peek(code_address(before.ip)) == CALL_NEAR && before.cs == code_segment_ &&
                        (command == Command::STEP_OUT || (command == Command::NEXT && before.bp >= start.bp));
    if (std::optional<StopEvent> event = advance(1)) return *event;
    cpu8086::Registers registers = machine_.cpu().registers();
    if (passing_call && registers.sp < before.sp) {
      uint16_t return_address = static_cast<uint16_t>(before.ip + CALL_NEAR_LENGTH);
      if (std::optional<StopEvent> event = run_to_return(return_address, before.sp)) return *event;
      registers = machine_.cpu().registers();
    }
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
