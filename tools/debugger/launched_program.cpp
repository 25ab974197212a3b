/*
 * Builds a program, loads it into the machine and ties its input and output to a file and a sink.
 * A step of launch that fails sets the error and returns null, and the destructor frees what was
 * already acquired.
 */
#include "debugger/launched_program.h"

#include <unistd.h>

#include <filesystem>

#include "debugger/program_build.h"
#include "dosrun/program_segment.h"
#include "text/cp866.h"

namespace debugger {

std::unique_ptr<LaunchedProgram> LaunchedProgram::launch(const LaunchSettings& settings, RunListener& listener,
                                                         OutputSink output, std::string& error) {
  // This changes the directory of the whole process, and comes first so that relative input and
  // program paths are taken from there.
  if (!settings.cwd.empty() && ::chdir(settings.cwd.c_str()) != 0) {
    error = "cannot enter the directory " + settings.cwd;
    return nullptr;
  }
  std::optional<std::string> tail = command_tail(settings.arguments);
  if (!tail) {
    error = "the arguments are longer than " + std::to_string(MAX_COMMAND_TAIL) + " characters";
    return nullptr;
  }
  std::unique_ptr<LaunchedProgram> program(new LaunchedProgram());
  if (!settings.input_path.empty()) {
    program->input_ = std::fopen(settings.input_path.c_str(), "rb");
    if (!program->input_) {
      error = "cannot read the standard input file " + settings.input_path;
      return nullptr;
    }
  }
  ProgramBuild build = build_for_debugging(settings.program);
  if (!build.program) {
    error = build.error;
    return nullptr;
  }
  program->source_path_ = build.program->source_path;
  program->info_ = std::move(build.program->info);
  // The index is made from the member, as the build's own info has just been moved from.
  program->index_ = std::make_unique<debug_info::Index>(program->info_);
  program->output_ = std::move(output);
  program->machine_.set_streams(program.get());
  if (!program->machine_.load(build.program->image, *tail)) {
    error = program->machine_.result().message;
    return nullptr;
  }
  program->run_ = std::make_unique<ProgramRun>(program->machine_, *program->index_, listener);
  return program;
}

// The run is terminated before the file that read_input uses is closed. Either may be null after a
// failed launch.
LaunchedProgram::~LaunchedProgram() {
  if (run_) run_->terminate();
  if (input_) std::fclose(input_);
}

// Without an input file the program meets end of input at once. An error gives -1 only if no byte
// was read; otherwise the bytes read are returned.
long LaunchedProgram::read_input(void* buffer, uint16_t count) {
  if (!input_) return 0;
  size_t got = std::fread(buffer, 1, count, input_);
  return got == 0 && std::ferror(input_) ? -1 : static_cast<long>(got);
}

bool LaunchedProgram::write_output(int handle, const void* buffer, uint16_t count) {
  if (output_) output_(handle, decode_cp866(std::string_view(static_cast<const char*>(buffer), count)));
  return true;
}

}  // namespace debugger
