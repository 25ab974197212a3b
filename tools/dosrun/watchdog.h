// The wall-clock limit of a run: a thread that waits for the limit and then
// stops the emulation, unless the run ends first. (Unicorn's own timeout
// polls every few microseconds and keeps a second CPU busy.)
#pragma once

#include <unicorn/unicorn.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class Watchdog {
 public:
  // No thread is started when `limit_us` is 0.
  Watchdog(uc_engine* uc, uint64_t limit_us);
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  // Ends the wait; after this the watchdog no longer touches the engine.
  ~Watchdog();

  // True when the limit passed before the run ended.
  bool fired();

 private:
  void wait_for_limit(uint64_t limit_us);

  uc_engine* uc_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool run_over_ = false;
  bool fired_ = false;
  std::thread thread_;
};
