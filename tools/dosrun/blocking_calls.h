// Host calls that can wait for ever (opening a FIFO nobody writes to,
// reading a terminal or a pipe that never delivers, writing a pipe nobody
// reads) under the time limit.
//
// Once the limit is reached the watchdog marks the run's TimeUp and sends
// the wake signal to the thread running the program, again every few
// milliseconds until the run is over (so a call entered just after one
// signal still meets the next). The signal's handler does nothing and does
// not restart calls, so a waiting call returns with EINTR. Each call that
// may wait goes through retry_until_time_up: after another signal it is
// made again; once the time is up it gives up, and the machine ends the run
// at the time limit.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cerrno>

class TimeUp {
 public:
  bool reached() const { return reached_.load(std::memory_order_acquire); }
  void reach() { reached_.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> reached_{false};
};

// Installs the wake signal's handler, once per process.
void install_wake_handler();
// Sends the wake signal to `thread`.
void wake_thread(pthread_t thread);

// `call` (a host call returning -1 and errno on failure) made again after an
// interruption, until it succeeds, fails otherwise, or the time is up (then
// -1 with errno EINTR).
template <class Call>
auto retry_until_time_up(const TimeUp& time_up, Call call) -> decltype(call()) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR || time_up.reached()) return result;
  }
}
