// A placeholder line written at the end of the output, and the same line
// rewritten in place with a number, as the code generator writes and
// resolves a forward jump: for the writer's tests of rewriting.
#pragma once

#include <cstdint>
#include <string>

#include "front/writer.h"

inline OutputPosition write_placeholder() {
  OutputPosition site = seek_output_end();
  emit_line(0, "jmp     @00000");
  return site;
}

inline void rewrite_placeholder(OutputPosition site, uint16_t number) {
  std::string digits = std::to_string(number);
  seek_output(site);
  emit_line(0, "jmp     @" + std::string(5 - digits.size(), '0') + digits);
  seek_output_end();
}
