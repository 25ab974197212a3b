// One run of a .COM program on the 8086 core, in this process.
//
// Memory as memory_map.h lays it out: the program segment prefix at
// PSP_SEGMENT:0, the program at PSP_SEGMENT:100H; CS = DS = ES = SS =
// PSP_SEGMENT, SP = FFFEh with a 0 word on the stack (so a near "ret"
// reaches the int 20h at offset 0), all other registers 0.
//
// Every interrupt stops the core and comes here. 20h and 21h are served (21h
// by DosServices). Another interrupt whose vector the program has set itself
// enters the program's handler; one still pointing at dosrun's stub stops
// the run, as do HLT and port I/O (each named with its address), and
// running into memory that holds no code. The instruction limit is the
// core's exact budget; the time limit a watchdog thread that asks the core
// to stop and wakes a host call the program waits in. The core counts every
// instruction, so counting costs nothing.
//
// The program's files live beneath one host folder, the root of its only
// drive (sandbox_root.h), and what it may write to them in a run is bounded
// by a quota (disk_quota.h).
//
// run_com_program() runs a program to its end. A host that runs it in steps
// (the debug adapter) takes a DosMachine: load(), then advance() as often as
// it likes, looking at the core between the steps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/com_limits.h"
#include "cpu8086/cpu.h"
#include "dosrun/standard_streams.h"

struct RunResult {
  enum class Kind {
    EXITED,         // int 20h or int 21h function 4Ch; exit_code holds AL
    LIMIT_REACHED,  // the instruction limit
    TIME_OUT,       // the time limit
    STOPPED,        // an unsupported interrupt, function or instruction
                    // (HLT, port I/O), a jump into memory that holds no
                    // code, a stack that wrapped, or a program too large
                    // for a .COM
    NOT_STARTED,    // the root folder does not open
  };
  Kind kind = Kind::STOPPED;
  int exit_code = 0;
  std::string message;        // why the run stopped, for the kinds but EXITED
  uint64_t instructions = 0;  // executed
  uint64_t translations = 0;  // blocks the core translated into host code
  bool disk_full = false;     // a write was cut or refused: the drive was full
  // With MachineSettings::profile: how often the instruction at each linear
  // address ran; the counts add up to `instructions`.
  std::map<uint32_t, uint64_t> profile;
};

constexpr uint64_t DEFAULT_DISK_LIMIT = 32ull << 20;

struct MachineSettings {
  uint64_t instruction_limit = 0;  // 0: none
  uint64_t time_limit_us = 0;      // 0: none
  std::string root = ".";          // the host folder that is the drive's root
  uint64_t disk_limit = DEFAULT_DISK_LIMIT;  // bytes the run may write to files; 0: none
  bool profile = false;            // count the runs of each instruction (RunResult::profile)
  // Called with the instructions run so far, standard output written out,
  // after every `progress_every` instructions (0: never), for a caller that
  // shows a run as it goes.
  uint64_t progress_every = 0;
  std::function<void(uint64_t instructions)> progress = nullptr;
};

// dosrun's exit status for a run: the program's exit code when it exited,
// STATUS_LIMIT at a limit, STATUS_STOPPED when the run stopped,
// STATUS_NOT_STARTED when it could not start.
constexpr int STATUS_STOPPED = 3;
constexpr int STATUS_LIMIT = 124;
constexpr int STATUS_NOT_STARTED = 125;
int run_status(const RunResult& result);

// One program in the machine, run in steps. After load(), advance() runs
// the core and serves whatever it stopped at (DOS calls, the program's own
// interrupt handlers); a stop that ends the program (its exit, something
// dosrun does not serve) makes finished() true and result() tells it, with
// the core left as it was at that stop. The stops the caller asked for
// (the budget, request_stop()) come back to it unserved, and no limit of
// `settings` is enforced but the disk quota. Not thread-safe, except the
// core's request_stop().
class DosMachine {
 public:
  explicit DosMachine(const MachineSettings& settings = {});
  ~DosMachine();
  DosMachine(const DosMachine&) = delete;
  DosMachine& operator=(const DosMachine&) = delete;

  // Lays the program out in memory with the command tail `tail`; false when
  // it cannot run (too large for a .COM, the root folder not found): then
  // finished(), with the reason.
  bool load(const std::vector<uint8_t>& image, const std::string& tail);
  // Standard streams other than the host's.
  void set_streams(StandardStreams* streams);
  // Runs at most `budget` instructions and serves the stop; gives the
  // core's stop as it came.
  cpu8086::StopInfo advance(uint64_t budget);

  bool finished() const;
  // The outcome once finished(), with the instructions run so far; writes
  // out buffered standard output.
  RunResult result();

  cpu8086::Cpu& cpu();
  // With MachineSettings::profile: how often the instruction at each linear
  // address has run so far (RunResult::profile at the end).
  std::map<uint32_t, uint64_t> profile_counts();
  // Writes out what is buffered of standard output.
  void flush_output();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Runs `image` (the bytes of the .COM file) with the command tail `tail`.
// An image larger than MAX_COM_SIZE does not run: the result is STOPPED.
RunResult run_com_program(const std::vector<uint8_t>& image, const std::string& tail,
                          const MachineSettings& settings);
