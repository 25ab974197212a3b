// Runs a Veldrin program as the toolchain would, all inside the test's
// process: compiled by compile_in_process, assembled by vasm's library, and
// run on the 8086 core in dosrun's memory layout. The program's data
// segment is filled with DATA_FILL before the run, so that a store that
// reaches beyond its variable shows; afterwards the whole segment, the
// characters written through int 21h function 02h and the exit code come
// back. The host serves int 20h and int 21h functions 02h and 4Ch; any
// other stop of the run (another interrupt or function, the CPU's own
// interrupts such as the divide error, HLT, a wrapped stack, the
// instruction budget) ends it with `failure` said.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

constexpr uint8_t DATA_FILL = 0xA5;

struct GeneratedRun {
  // Empty when the program compiled, assembled and exited; otherwise which
  // step failed and how (the compiler's console, vasm's refusal, the stop).
  std::string failure;
  int exit_code = -1;
  std::string printed;
  std::vector<uint8_t> data;  // the data segment, DS:0000 to DS:FFFF

  uint8_t byte_at(uint16_t offset) const { return data.at(offset); }
  uint16_t word_at(uint16_t offset) const {
    return static_cast<uint16_t>(data.at(offset) | data.at(offset + 1u) << 8);
  }
};

GeneratedRun run_generated(std::string_view source);

}  // namespace test_support
