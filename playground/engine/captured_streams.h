// The standard streams of one call, as bytes: while this lives, descriptor 0
// reads `input` and descriptors 1 and 2 write into files of the in-memory
// file system (never to the runtime's line-buffered text output); the
// bytes written come back whole. The earlier streams return at the end.
#pragma once

#include <string>
#include <string_view>

class CapturedStreams {
 public:
  explicit CapturedStreams(std::string_view input);
  CapturedStreams(const CapturedStreams&) = delete;
  CapturedStreams& operator=(const CapturedStreams&) = delete;
  ~CapturedStreams();

  // What was written so far to standard output and to standard error.
  std::string output();
  std::string errors();
  // What was written to standard output from byte `offset` on: a run's
  // progress reads only what is new, however much came before.
  std::string output_from(size_t offset);

 private:
  int saved_[3];
};
