#include "debugger/program_run.h"

namespace debugger {

namespace {

constexpr uint64_t NO_BUDGET = ~uint64_t{0};

}  // namespace

ProgramRun::ProgramRun(DosMachine& machine, const debug_info::Index& index, RunListener& listener)
    : machine_(machine), listener_(listener), stepper_(machine, index) {}

ProgramRun::~ProgramRun() { terminate(); }

void ProgramRun::start() { thread_ = std::thread([this] { thread_main(); }); }

// The command begins here, while the thread waits, so that a pause asked
// for from now on belongs to it.
bool ProgramRun::command(Command command) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_ || over_) return false;
  stepper_.begin(command);
  pending_ = command;
  begun_ = true;
  running_ = true;
  wake_.notify_all();
  return true;
}

void ProgramRun::pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_) stepper_.request_pause();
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
  stepper_.request_pause();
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
  return stepper_.stop_ip();
}

bool ProgramRun::inspect(const std::function<void(DosMachine&)>& work) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!begun_ || running_ || over_) return false;
  work(machine_);
  return true;
}

void ProgramRun::thread_main() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return pending_ != Command::NONE || terminating_; });
      if (terminating_) return;
      pending_ = Command::NONE;
    }
    execute();
    if (over()) return;
  }
}

void ProgramRun::execute() {
  std::optional<StopEvent> event;
  while (!event) {
    refresh_breakpoints();
    event = stepper_.advance(NO_BUDGET);
  }
  bool over = stepper_.over() || terminating();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    over_ = over;
  }
  if (!over) {
    listener_.stopped(*event);
  } else if (!terminating()) {
    listener_.exited(machine_.result());
  }
}

bool ProgramRun::terminating() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return terminating_;
}

// The breakpoints given since the last look go to the core, on this thread:
// the core takes them only between runs.
void ProgramRun::refresh_breakpoints() {
  uint64_t generation = breakpoint_generation_.load();
  if (generation == seen_generation_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  seen_generation_ = breakpoint_generation_.load();
  stepper_.set_breakpoints(breakpoints_);
}

}  // namespace debugger
