#include "dos/remove_on_signal.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iterator>

namespace {

// The signals whose default ends the process and that a user or the
// system sends a running tool.
constexpr int GUARDED_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGXFSZ};
constexpr size_t SIGNAL_COUNT = std::size(GUARDED_SIGNALS);

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads this without locks");

// The guard's state: the path (kept in a fixed buffer, which the handler may
// read), whether it is set, and the handling each signal had before the
// guard (restored by release, or by the handler before it passes the
// signal on).
char guarded_path[PATH_MAX];
std::atomic<bool> guarded{false};
struct sigaction earlier[SIGNAL_COUNT];
bool installed[SIGNAL_COUNT];

void remove_and_pass_on(int signal_number) {
  if (guarded.exchange(false)) (void)::unlink(guarded_path);
  for (size_t i = 0; i < SIGNAL_COUNT; ++i) {
    if (GUARDED_SIGNALS[i] != signal_number) continue;
    ::sigaction(signal_number, &earlier[i], nullptr);
    installed[i] = false;
  }
  // Blocked while this handler runs, the signal arrives again on return,
  // to the handling it had before.
  ::raise(signal_number);
}

}  // namespace

SignalsHeldBack::SignalsHeldBack() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : GUARDED_SIGNALS) sigaddset(&held, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &held, &earlier_);
}

SignalsHeldBack::~SignalsHeldBack() { ::pthread_sigmask(SIG_SETMASK, &earlier_, nullptr); }

bool guard_remove_on_signal(const std::string& path) {
  if (guarded.load() || path.size() >= sizeof guarded_path) return false;
  std::memcpy(guarded_path, path.c_str(), path.size() + 1);
  guarded.store(true);
  struct sigaction remove = {};
  remove.sa_handler = remove_and_pass_on;
  sigemptyset(&remove.sa_mask);
  // Only a signal left to its default ends the process: one the program
  // handles itself (a tool that notes it and finishes its step, a timer's
  // alarm) goes on to its handler as before, with the file kept.
  for (size_t i = 0; i < SIGNAL_COUNT; ++i) {
    installed[i] = false;
    if (::sigaction(GUARDED_SIGNALS[i], nullptr, &earlier[i]) != 0) continue;
    if ((earlier[i].sa_flags & SA_SIGINFO) || earlier[i].sa_handler != SIG_DFL) continue;
    installed[i] = ::sigaction(GUARDED_SIGNALS[i], &remove, nullptr) == 0;
  }
  return true;
}

void release_remove_on_signal() {
  guarded.store(false);
  for (size_t i = 0; i < SIGNAL_COUNT; ++i) {
    if (installed[i]) ::sigaction(GUARDED_SIGNALS[i], &earlier[i], nullptr);
    installed[i] = false;
  }
}
