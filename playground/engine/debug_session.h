// One program under the page's debugger: the source compiled with its debug
// information and assembled in this module, loaded into dosrun's machine in
// a directory of its own (the root of its drive, as a run's), and driven by
// the stepper (tools/debugger/stepper.h) a slice at a time, so that the
// worker holding it stays free between slices. At a stop it tells what a
// debugger shows, as JSON:
//
//   stop      { reason, description, line, asmLine, instructions,
//               frames: [{ name, line, asmLine, address }] innermost first,
//                 (line 0 in code outside every function: the start-up),
//               scopes: the innermost frame's (see scopes()),
//               registers: { AX, BX, ..., IP } as numbers,
//               flags: { value, text, set: ["ZF", ...] },
//               changed: the names of the registers ("FLAGS" among them) and
//                 of the scopes' variables that changed since the last stop,
//               profile: in a session that profiles, the profile of the
//                 instructions run so far (run_profile.h) }
//   scopes    { parameters, locals, globals }: lists of variables
//   variable  { name, type, value, ref, changed }: as veldrin-debug shows
//             them (values.h); ref > 0 names an object with children (a
//             structure, an array, a reference) until the program runs again
//
// A variable has changed when its bytes differ from the last stop's, where
// its frame (function and BP) was on the call chain then too; the first
// stop shown marks nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "debugger/stack_frames.h"
#include "debugger/stepper.h"
#include "debugger/values.h"
#include "debuginfo/debug_info.h"
#include "dosrun/machine.h"
#include "memory_streams.h"
#include "scratch_directory.h"

using Json = nlohmann::json;

class DebugSession {
 public:
  // Compiles, assembles and loads `source` (its bytes, as PROG.VLD) with
  // the staged files in its directory, adding the build's answers
  // (debug_program_build.h); none, with `error`, when a step fails (the
  // compiler's status, a refused .ASM line, a tail too long).
  // `instruction_limit` 0: none; `profile`: the core counts the runs of
  // each instruction from the start (profile()).
  static std::unique_ptr<DebugSession> start(const std::string& source, const std::string& tail_text,
                                             std::string input, uint64_t instruction_limit, bool profile,
                                             std::string& error);

  // Replaces the breakpoints: { source: [place], asm: [place] }, each place
  // { requested, line, verified, message }.
  Json set_breakpoints(const std::vector<uint32_t>& lines, const std::vector<uint32_t>& asm_lines);

  // Starts a command at a stop; false while one runs or after the end.
  bool command(debugger::Command command);
  // The command running stops as a pause at its next slice.
  void pause();

  enum class Slice { RUNNING, STOPPED, ENDED };
  // At most `budget` instructions of the command running.
  Slice advance(uint64_t budget);
  bool running() const { return stepper_->running(); }

  // The stop the last slice came to (or "entry" before any command).
  Json stop(const std::string& reason, const std::string& description);
  const debugger::StopEvent& last_stop() const { return last_stop_; }
  // Frame `frame` of the stop's chain (0 the innermost); none past its end.
  std::optional<Json> scopes(size_t frame);
  // The children of `ref`; none when it names nothing now.
  std::optional<Json> children(int ref);
  // `length` bytes (0: the variable's size, else 64; at most 4096) at
  // `where`: a linear address below 1 MB (decimal, 0x.., or ..h after a
  // leading digit), SSSS:OOOO, or a designator in frame `frame`.
  // { address, variable: { name, type } (for a designator) } and the bytes.
  std::optional<Json> memory(const std::string& where, uint32_t length, size_t frame, std::string& bytes,
                             std::string& error);

  uint64_t instructions() { return machine_.cpu().instructions(); }
  bool profiling() const { return profiling_; }
  // In a session that profiles, the profile of the instructions run so far
  // as the page is given it (run_profile.h), at a stop or after the end.
  std::string profile();
  std::string take_new_output() { return streams_.take_new_output(); }
  // The run's outcome once ENDED: the machine's, or the instruction limit.
  RunResult result();
  const MemoryStreams& streams() const { return streams_; }
  const ScratchDirectory& directory() const { return *directory_; }

 private:
  struct Handle {
    debugger::View view;
    bool comparable = false;  // its frame was on the chain at the last stop
  };
  struct Snapshot {
    std::vector<uint8_t> memory;
    cpu8086::Registers registers;
    std::set<std::pair<const debug_info::Function*, uint16_t>> frames;
  };

  DebugSession(std::string input, uint64_t instruction_limit, bool profile);
  const std::vector<debugger::Frame>& chain();
  Json variable(const debugger::View& view, bool comparable);
  Json frame_scopes(const debugger::Frame& frame, std::vector<std::string>* changed);
  bool frame_was_there(const debugger::Frame& frame) const;
  bool bytes_changed(uint32_t address, uint32_t size);
  void take_snapshot();
  std::optional<uint32_t> address_of(const std::string& where) const;

  std::unique_ptr<ScratchDirectory> directory_;
  debug_info::DebugInfo info_;
  std::string image_;  // the .COM's bytes, for the profile's calls
  bool profiling_ = false;
  std::unique_ptr<debug_info::Index> index_;
  MemoryStreams streams_;
  DosMachine machine_;
  std::unique_ptr<debugger::Stepper> stepper_;  // once the program is loaded
  uint64_t instruction_limit_ = 0;
  bool limit_reached_ = false;
  debugger::StopEvent last_stop_;

  // Valid while the program stays stopped.
  std::vector<debugger::Frame> frames_;
  std::vector<Handle> handles_;
  std::optional<Snapshot> last_;  // at the stop before this one
  bool stop_shown_ = false;
};
