// The wall-clock limit of a run: a thread that waits for the limit, then
// marks the time as up, asks the CPU to stop (the run returns at its next
// block boundary) and wakes a host call the program is waiting in
// (blocking_calls.h), unless the run ends first.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "cpu8086/cpu.h"
#include "dosrun/blocking_calls.h"

class Watchdog {
 public:
  // No thread is started when `limit_us` is 0. The thread that constructs
  // the watchdog is the one whose host calls it wakes.
  Watchdog(cpu8086::Cpu& cpu, uint64_t limit_us, TimeUp& time_up);
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  // Ends the wait; after this the watchdog no longer touches the CPU or
  // signals the thread.
  ~Watchdog();

 private:
  void wait_for_limit(uint64_t limit_us, pthread_t runner);

  cpu8086::Cpu& cpu_;
  TimeUp& time_up_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool run_over_ = false;
  std::thread thread_;
};
