#include "pipeline/tool_signals.h"

#include <unistd.h>

#include <iterator>

namespace {

constexpr int ENDING_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// What the handler shares with the tool: the first signal noted and the
// child running, if any.
volatile sig_atomic_t first_noted = 0;
volatile sig_atomic_t running_child = 0;

void note_and_pass_on(int signal_number) {
  if (first_noted == 0) first_noted = signal_number;
  if (running_child > 0) ::kill(static_cast<pid_t>(running_child), signal_number);
}

// Notes `signal_number` from now on, unless the tool was started ignoring
// it (nohup); `earlier` receives the handling it had.
void install_noting(int signal_number, struct sigaction* earlier) {
  ::sigaction(signal_number, nullptr, earlier);
  if (earlier->sa_handler == SIG_IGN) return;
  struct sigaction note = {};
  note.sa_handler = note_and_pass_on;
  sigemptyset(&note.sa_mask);
  ::sigaction(signal_number, &note, nullptr);
}

}  // namespace

void note_ending_signals() {
  for (int signal_number : ENDING_SIGNALS) {
    struct sigaction earlier = {};
    install_noting(signal_number, &earlier);
  }
}

int noted_signal() { return first_noted; }

void end_by_noted_signal() {
  int signal_number = first_noted;
  if (signal_number == 0) return;
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal_number, &fallback, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);  // not reached: the default action of each ends the process
}

ChildSignals::ChildSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : ENDING_SIGNALS) sigaddset(&held, signal_number);
  ::sigprocmask(SIG_BLOCK, &held, &earlier_mask_);
  static_assert(std::size(ENDING_SIGNALS) == std::size(decltype(earlier_){}));
  for (size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) install_noting(ENDING_SIGNALS[i], &earlier_[i]);
}

void ChildSignals::started(pid_t child) {
  running_child = child;
  if (first_noted != 0) ::kill(child, first_noted);
  ::sigprocmask(SIG_SETMASK, &earlier_mask_, nullptr);
  mask_restored_ = true;
}

ChildSignals::~ChildSignals() {
  running_child = 0;
  // A signal held back for a child that never started is noted now.
  if (!mask_restored_) ::sigprocmask(SIG_SETMASK, &earlier_mask_, nullptr);
  for (size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) ::sigaction(ENDING_SIGNALS[i], &earlier_[i], nullptr);
}
