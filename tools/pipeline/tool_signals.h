// The signals that end a tool from outside: a hang-up, Ctrl-C, Ctrl-\ and a
// termination request. Once note_ending_signals() has been called, each is
// noted rather than ending the tool at once: the tool stops its steps,
// removes what it made (its temporary folder) and then ends by the first
// signal noted, at end_by_noted_signal(), as the signal itself would have
// (the shell sees 128 + N).
//
// While a child runs (ChildSignals, around run_child), every such signal is
// noted and passed on to the child, which the tool then waits for, so that
// no child is left running behind it.
#pragma once

#include <signal.h>
#include <sys/types.h>

void note_ending_signals();
// The first signal noted, 0 when none.
int noted_signal();
// Ends the process by the signal noted, if one was; returns otherwise.
void end_by_noted_signal();

// From construction, the ending signals are held back and noted; at
// started(), they are passed on to the child, a signal noted before it
// started too, and no longer held back. On destruction the handling the
// tool had before comes back.
class ChildSignals {
 public:
  ChildSignals();
  ~ChildSignals();
  ChildSignals(const ChildSignals&) = delete;
  ChildSignals& operator=(const ChildSignals&) = delete;

  // The signal mask the child is to start with: the tool's before this.
  const sigset_t& mask_for_child() const { return earlier_mask_; }
  void started(pid_t child);

 private:
  sigset_t earlier_mask_;
  struct sigaction earlier_[4];
  bool mask_restored_ = false;
};
