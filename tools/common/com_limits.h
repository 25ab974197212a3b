// The size of a .COM program: it is loaded at offset 100H of one 64 KB
// segment, below the stack's first word, so its image holds at most
// MAX_COM_SIZE bytes. dosrun refuses to run a larger one and vasm to
// assemble one, in the same words.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t MAX_COM_SIZE = 0x10000 - 0x100 - 2;

inline std::string com_size_refusal() {
  return "the program is larger than a .COM program can be (at most " + std::to_string(MAX_COM_SIZE) + " bytes)";
}
