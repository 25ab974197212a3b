// Standard streams held in memory for a program run in slices (the debug
// session): input read from the bytes given, output and standard error
// kept whole as the program writes them, CP866 as DOS programs write, with
// the part of the output not yet taken handed out on request.
#pragma once

#include <cstdint>
#include <string>

#include "dosrun/standard_streams.h"

class MemoryStreams : public StandardStreams {
 public:
  explicit MemoryStreams(std::string input) : input_(std::move(input)) {}

  long read_input(void* buffer, uint16_t count) override;
  bool write_output(int handle, const void* buffer, uint16_t count) override;

  const std::string& output() const { return output_; }
  const std::string& errors() const { return errors_; }
  // The output written since the last call.
  std::string take_new_output();

 private:
  std::string input_;
  size_t read_ = 0;
  std::string output_, errors_;
  size_t taken_ = 0;
};
