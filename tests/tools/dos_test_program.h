// The head of the small DOS programs the emulator's tests run, as nasm
// source (dos_test_prelude.nasm, shared with the engine's tests): a .COM at
// 100h that jumps to `start`, with `report` (writes the carry flag as 0 or
// 1, a blank, AX in hex and a blank, keeping every register), `hex4` (AX as
// four hex digits) and the macros `dos FUNCTION` and `exit CODE`.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace dos_test {

inline std::string prelude() {
  std::ifstream file(DOS_TEST_PRELUDE);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline const std::string PRELUDE = prelude();

}  // namespace dos_test
