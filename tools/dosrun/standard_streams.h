// Where a program's handles 0, 1 and 2 lead. dosrun gives the host's own
// streams; a host that needs them itself (the debug adapter speaks its
// protocol on them) gives others: a file for input, and output delivered as
// the program writes it.
#pragma once

#include <cstdint>

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  // Up to `count` bytes of standard input; 0 at its end, -1 on an error.
  virtual long read_input(void* buffer, uint16_t count) = 0;
  // Writes all `count` bytes to standard output (handle 1) or standard
  // error (handle 2); false when they could not be written.
  virtual bool write_output(int handle, const void* buffer, uint16_t count) = 0;
  // Writes out what is buffered of standard output.
  virtual void flush() {}
};
