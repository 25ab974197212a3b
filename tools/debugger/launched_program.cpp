#include "debugger/launched_program.h"

#include <unistd.h>

#include <filesystem>

#include "console/console_reading.h"
#include "common/whole_files.h"
#include "dosrun/program_segment.h"
#include "text/cp866.h"
#include "pipeline/debug_build.h"
#include "pipeline/source_files.h"

namespace debugger {

namespace {

// Why the build failed, as a user reads it: the compiler's console in UTF-8
// with the message's English meaning and "PATH:LINE: text", or vasm's
// refusal, or the tool's own reason.
std::string build_failure(const DebugBuild& build, const SourceFiles& files) {
  if (!build.failure.empty()) return build.failure;
  if (!build.assembly.message.empty()) return build.assembly.message;
  std::string source;
  read_whole_file(files.source_path, source);
  std::string text = readable_console(build.console, source, files.source_path);
  size_t start = text.find_first_not_of("\r\n");
  return start == std::string::npos ? "the compiler stopped with status " + std::to_string(build.status)
                                     : text.substr(start);
}

}  // namespace

std::unique_ptr<LaunchedProgram> LaunchedProgram::launch(const LaunchSettings& settings, RunListener& listener,
                                                         OutputSink output, std::string& error) {
  if (!settings.cwd.empty() && ::chdir(settings.cwd.c_str()) != 0) {
    error = "cannot enter the directory " + settings.cwd;
    return nullptr;
  }
  std::optional<std::string> tail = command_tail(settings.arguments);
  if (!tail) {
    error = "the arguments are longer than " + std::to_string(MAX_COMMAND_TAIL) + " characters";
    return nullptr;
  }
  SourceFiles files = source_files_for(settings.program);
  if (!std::filesystem::is_regular_file(files.source_path)) {
    error = "cannot find the program " + settings.program;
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
  std::string directory = std::filesystem::path(files.source_path).parent_path().string();
  DebugBuild build = build_with_debug_info(files, directory);
  if (build.status != 0) {
    error = build_failure(build, files);
    return nullptr;
  }
  if (!write_debug_build(build, files.com_path, error)) return nullptr;
  program->source_path_ = std::filesystem::absolute(files.source_path).lexically_normal().string();
  program->info_ = std::move(build.info);
  program->index_ = std::make_unique<debug_info::Index>(program->info_);
  program->output_ = std::move(output);
  program->machine_.set_streams(program.get());
  if (!program->machine_.load(build.image, *tail)) {
    error = program->machine_.result().message;
    return nullptr;
  }
  program->run_ = std::make_unique<ProgramRun>(program->machine_, program->info_, *program->index_, listener);
  return program;
}

LaunchedProgram::~LaunchedProgram() {
  if (run_) run_->terminate();
  if (input_) std::fclose(input_);
}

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
