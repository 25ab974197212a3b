#include "dosrun/watchdog.h"

#include <chrono>

Watchdog::Watchdog(uc_engine* uc, uint64_t limit_us) : uc_(uc) {
  if (limit_us > 0) thread_ = std::thread([this, limit_us] { wait_for_limit(limit_us); });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    run_over_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool Watchdog::fired() {
  std::lock_guard<std::mutex> lock(mutex_);
  return fired_;
}

void Watchdog::wait_for_limit(uint64_t limit_us) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wake_.wait_for(lock, std::chrono::microseconds(limit_us), [this] { return run_over_; })) return;
  // The lock is held while stopping, so the engine cannot be closed meanwhile.
  fired_ = true;
  uc_emu_stop(uc_);
}
