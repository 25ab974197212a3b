/*
 * Runs a second thread that waits on wake_ until the limit passes or the destructor sets run_over_
 * under mutex_, notifies it and joins it.
 */
#include "dosrun/watchdog.h"

#include <chrono>

namespace {

constexpr std::chrono::milliseconds WAKE_INTERVAL(10);

}  // namespace

Watchdog::Watchdog(cpu8086::Cpu& cpu, uint64_t limit_us, TimeUp& time_up) : cpu_(cpu), time_up_(time_up) {
  if (limit_us == 0) return;
  install_wake_handler();
  pthread_t runner = pthread_self();
  thread_ = std::thread([this, limit_us, runner] { wait_for_limit(limit_us, runner); });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    run_over_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Watchdog::wait_for_limit(uint64_t limit_us, pthread_t runner) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto over = [this] { return run_over_; };
  if (wake_.wait_for(lock, std::chrono::microseconds(limit_us), over)) return;
  time_up_.reach();
  cpu_.request_stop();
  // A wake that comes just before the runner enters a blocking call can be missed, so it is
  // repeated every 10 ms until run_over_ is set.
  do wake_thread(runner);
  while (!wake_.wait_for(lock, WAKE_INTERVAL, over));
}
