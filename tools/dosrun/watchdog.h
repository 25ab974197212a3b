// The wall-clock limit of a run: a thread that waits for the limit and then
// asks the CPU to stop (the run returns at its next block boundary), unless
// the run ends first.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "cpu8086/cpu.h"

class Watchdog {
 public:
  // No thread is started when `limit_us` is 0.
  Watchdog(cpu8086::Cpu& cpu, uint64_t limit_us);
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  // Ends the wait; after this the watchdog no longer touches the CPU.
  ~Watchdog();

 private:
  void wait_for_limit(uint64_t limit_us);

  cpu8086::Cpu& cpu_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool run_over_ = false;
  std::thread thread_;
};
