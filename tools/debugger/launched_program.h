// The program of a launch: built with its debug information, loaded into
// dosrun's machine with its command tail, its standard input read from a
// file (none: at its end at once) and its output handed to the session as
// it is written, decoded from CP866, the code page of DOS programs.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debugger/program_run.h"
#include "debuginfo/debug_info.h"
#include "dosrun/machine.h"
#include "dosrun/standard_streams.h"

namespace debugger {

struct LaunchSettings {
  std::string program;     // PROG.VLD, relative to cwd
  std::vector<std::string> arguments;
  std::string input_path;  // "" for none
  std::string cwd;         // "" for the adapter's own
};

using OutputSink = std::function<void(int handle, const std::string& text)>;

class LaunchedProgram : public StandardStreams {
 public:
  // Builds and loads the program; on failure, none and `error` says why
  // (the compiler's message with its line, a refused asm line, a file).
  static std::unique_ptr<LaunchedProgram> launch(const LaunchSettings& settings, RunListener& listener,
                                                 OutputSink output, std::string& error);
  ~LaunchedProgram() override;

  const std::string& source_path() const { return source_path_; }
  const debug_info::DebugInfo& info() const { return info_; }
  const debug_info::Index& index() const { return *index_; }
  DosMachine& machine() { return machine_; }
  ProgramRun& run() { return *run_; }

  long read_input(void* buffer, uint16_t count) override;
  bool write_output(int handle, const void* buffer, uint16_t count) override;

 private:
  LaunchedProgram() = default;

  std::string source_path_;
  debug_info::DebugInfo info_;
  std::unique_ptr<debug_info::Index> index_;
  DosMachine machine_;
  std::unique_ptr<ProgramRun> run_;
  std::FILE* input_ = nullptr;
  OutputSink output_;
};

}  // namespace debugger
