// A file being written under a temporary name, before it is renamed into
// place, is removed when a signal would end the process (an interrupt from
// the terminal, a hang-up, a closed pipe on the console, a termination
// request, the file-size limit); then the signal takes the course it would
// have taken without the guard. So a kill leaves no temporary name behind,
// and never a cut file under the real name.
//
// One file at a time in the process; a signal that is ignored stays
// ignored, and one the program handles itself reaches its handler with the
// file left in place (it does not end the process by itself). SIGKILL
// cannot be caught: a file killed that way is left under its temporary name.
#pragma once

#include <signal.h>

#include <string>

// Holds the guarded signals back for its lifetime, so that none arrives
// between a temporary file's creation and its guard: one that came meanwhile
// is handled when the holder ends, by then with the guard in place.
class SignalsHeldBack {
 public:
  SignalsHeldBack();
  ~SignalsHeldBack();
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t earlier_;
};

// Guards the file at host path `path`. False when another file is guarded
// (or the path is too long to keep); that file is then not removed.
bool guard_remove_on_signal(const std::string& path);
// Ends the guard and gives the signals back their earlier handling.
void release_remove_on_signal();
