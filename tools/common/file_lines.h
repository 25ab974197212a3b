// The lines of a file read a block at a time, for a command that stops
// reading early: memory holds one block and one line, never the file. A
// line ends at LF, a CR before it is dropped, as the dialect's source_lines
// splits a text.
#pragma once

#include <string>

#include "dos/dos_file.h"

class FileLines {
 public:
  // A line longer than this is a read failure: no program has one.
  static constexpr size_t MAX_LINE = 1 << 20;

  bool open(const std::string& name) { return file_.open_read(name, FileMode::BINARY); }
  // The next line, without its line end; false at the end or on failure.
  bool next(std::string& line);
  // True when the reading ended by a failure (the file, or a line too long).
  bool failed() const { return failed_; }

 private:
  bool refill();

  DosFile file_;
  char block_[65536];
  size_t at_ = 0, end_ = 0;
  bool at_eof_ = false;
  bool failed_ = false;
};
