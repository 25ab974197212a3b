#include "dosrun/blocking_calls.h"

#include <csignal>
#include <mutex>

namespace {

// Ignored by default, so a stray one from elsewhere changes nothing but a
// repeated call.
constexpr int WAKE_SIGNAL = SIGURG;

void do_nothing(int) {}

}  // namespace

void install_wake_handler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = do_nothing;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting call returns with EINTR
    sigaction(WAKE_SIGNAL, &action, nullptr);
  });
}

// The WebAssembly engine runs without threads or a time limit: no watchdog
// calls this there, and its runtime has no pthread_kill.
void wake_thread(pthread_t thread) {
#ifdef __EMSCRIPTEN__
  (void)thread;
#else
  pthread_kill(thread, WAKE_SIGNAL);
#endif
}
