/*
 * Stops an overlong run from a second thread, which sleeps until the limit passes or the
 * destructor sets run_over_ and wakes it.
 */
#include "dosrun/watchdog.h"

#include <chrono>

Watchdog::Watchdog(cpu8086::Cpu& cpu, uint64_t limit_us) : cpu_(cpu) {
  if (limit_us > 0) thread_ = std::thread([this, limit_us] { wait_for_limit(limit_us); });
}

Watchdog::~Watchdog() {
  {
    // Setting the flag under the mutex keeps the waiter from missing the wake-up between its test
    // and its sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    run_over_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Watchdog::wait_for_limit(uint64_t limit_us) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wake_.wait_for(lock, std::chrono::microseconds(limit_us), [this] { return run_over_; })) return;
  cpu_.request_stop();
}
