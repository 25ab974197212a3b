// One run of a .COM program on the Unicorn CPU in 16-bit mode.
//
// Memory: 1 MB. The program segment prefix lies at PSP_SEGMENT:0, the
// program at PSP_SEGMENT:100H; CS = DS = ES = SS = PSP_SEGMENT, SP = FFFEh
// with a 0 word on the stack (so a near "ret" reaches the int 20h at
// offset 0), all other registers 0. The 640 KB below A000h are the program's.
//
// Interrupts 20h and 21h are served (21h by DosServices); any other stops the
// run. Speed: no hook runs per instruction. Without a count or an
// instruction limit only the interrupt hook is installed, and the time limit
// is a watchdog thread that sleeps until it is due; with them a hook per
// translated block adds up the block's instruction count (learned once per
// block).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunResult {
  enum class Kind {
    EXITED,         // int 20h or int 21h function 4Ch; exit_code holds AL
    LIMIT_REACHED,  // the instruction limit
    TIME_OUT,       // the time limit
    STOPPED,        // an unsupported interrupt or function, or a CPU fault
  };
  Kind kind = Kind::STOPPED;
  int exit_code = 0;
  std::string message;        // why the run stopped, for the kinds but EXITED
  uint64_t instructions = 0;  // counted only when counting was asked for
};

struct MachineSettings {
  bool count_instructions = false;
  uint64_t instruction_limit = 0;  // 0: none
  uint64_t time_limit_us = 0;      // 0: none
};

constexpr uint16_t PSP_SEGMENT = 0x0800;
constexpr uint16_t MEMORY_END_SEGMENT = 0xA000;
constexpr size_t MAX_COM_SIZE = 0x10000 - 0x100 - 2;  // leaves the stack word

// Runs `image` (the bytes of the .COM file) with the command tail `tail`.
RunResult run_com_program(const std::vector<uint8_t>& image, const std::string& tail,
                          const MachineSettings& settings);
