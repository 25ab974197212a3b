// A file written over in place holds old bytes past the new ones until it
// is closed and cut. While such a file is guarded, a signal that would end
// the process (an interrupt from the terminal, a closed pipe on the console,
// a termination request, the file-size limit) first cuts the file at the end
// of the new bytes, so that what is left is the new output's beginning, as a
// truncated file would have held, never new bytes followed by an old tail.
// Then the signal takes the course it would have taken without the guard.
//
// One file at a time in the process; a signal that is ignored stays
// ignored. SIGKILL cannot be caught: a file killed that way keeps its tail.
#pragma once

#include <cstdint>

// Guards `fd` with no new bytes yet. False when another file is guarded.
bool guard_cut_on_signal(int fd);
// The end of the new bytes, once they are stored in the file.
void note_guarded_end(int64_t end);
// Ends the guard and gives the signals back their earlier handling.
void release_cut_on_signal();
