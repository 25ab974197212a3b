// Hardware captures of single 8086 instructions: reading a capture file
// (.json or .json.gz) and its metadata, running each test on a Cpu, and the
// first difference between what the hardware did and what the core did.
// A test sets the registers and the listed memory bytes, runs one step with
// port reads answered 0xFF, and compares every register (FLAGS under the
// opcode's flags mask) and every listed byte of the final state.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cpu8086/cpu.h"

namespace cpu8086_check {

struct MachineState {
  std::map<std::string, uint16_t> regs;
  std::vector<std::pair<uint32_t, uint8_t>> ram;
};

struct CaptureTest {
  std::string name;
  MachineState initial, final;
};

struct OpcodeInfo {
  std::string status = "unknown";
  uint16_t flags_mask = 0xFFFF;
};

// Opcode (and reg field) metadata, keyed "XX" or "XX.R".
class Metadata {
 public:
  static Metadata read(const std::string& path);  // throws std::runtime_error
  // For a capture file named XX.json(.gz) or XX.R.json(.gz); a group's file
  // without R gets its forms' statuses joined ("normal+undefined").
  OpcodeInfo for_file(const std::string& path) const;

 private:
  std::map<std::string, OpcodeInfo> entries_;
};

// Reads a whole file, gunzipping it when it ends in .gz; throws on failure.
std::string read_text(const std::string& path);
std::vector<CaptureTest> read_captures(const std::string& path);

// The first difference, as "cx expected 0x1234 got 0x1235" or
// "byte 0x0EE21 expected 0x12 got 0x13"; nothing when the test passes.
std::optional<std::string> run_capture(cpu8086::Cpu& cpu, const CaptureTest& test, uint16_t flags_mask);

// The same differences between two states, for tests that hold one core
// to another: the first register (FLAGS under `flags_mask`), and the first
// byte of memory (MEMORY_SIZE bytes each), in which `got` differs.
std::optional<std::string> register_difference(const cpu8086::Registers& expected, const cpu8086::Registers& got,
                                               uint16_t flags_mask = 0xFFFF);
std::optional<std::string> memory_difference(const uint8_t* expected, const uint8_t* got);

struct FileResult {
  size_t tests = 0, passed = 0;
  std::string first_failure;  // "#index (name): difference"
};

// Runs tests 0, every, 2 * every ... of a file (every one by default), a
// failure named by the test's index in the file.
FileResult run_file(cpu8086::Cpu& cpu, const std::vector<CaptureTest>& tests, uint16_t flags_mask, size_t every = 1);

}  // namespace cpu8086_check
