#include "dos/cut_on_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iterator>

namespace {

// The signals whose default ends the process and that a user or the
// system sends a running compiler.
constexpr int GUARDED_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGXFSZ};
constexpr size_t SIGNAL_COUNT = std::size(GUARDED_SIGNALS);

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free,
              "the signal handler reads these without locks");

// The guard's state: the file, the end of its new bytes, and the handling
// each signal had before the guard (restored by release, or by the handler
// before it passes the signal on).
std::atomic<int> guarded_fd{-1};
std::atomic<int64_t> guarded_end{0};
struct sigaction earlier[SIGNAL_COUNT];
bool installed[SIGNAL_COUNT];

void cut_and_pass_on(int signal_number) {
  int fd = guarded_fd.exchange(-1);
  if (fd >= 0) (void)::ftruncate(fd, static_cast<off_t>(guarded_end.load()));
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

bool guard_cut_on_signal(int fd) {
  if (guarded_fd.load() >= 0) return false;
  guarded_end.store(0);
  guarded_fd.store(fd);
  struct sigaction cut = {};
  cut.sa_handler = cut_and_pass_on;
  sigemptyset(&cut.sa_mask);
  for (size_t i = 0; i < SIGNAL_COUNT; ++i) {
    installed[i] = ::sigaction(GUARDED_SIGNALS[i], &cut, &earlier[i]) == 0;
    if (installed[i] && earlier[i].sa_handler == SIG_IGN) {
      ::sigaction(GUARDED_SIGNALS[i], &earlier[i], nullptr);
      installed[i] = false;
    }
  }
  return true;
}

void note_guarded_end(int64_t end) { guarded_end.store(end); }

void release_cut_on_signal() {
  guarded_fd.store(-1);
  for (size_t i = 0; i < SIGNAL_COUNT; ++i) {
    if (installed[i]) ::sigaction(GUARDED_SIGNALS[i], &earlier[i], nullptr);
    installed[i] = false;
  }
}
