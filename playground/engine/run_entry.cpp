// engine_run: one run of a .COM image on dosrun's machine, in a fresh
// directory of the in-memory file system that holds the staged files and is
// the root of the program's drive, under dosrun's rules for names, devices
// and links, and with a quota of ENGINE_DISK_LIMIT bytes written, with
// `input` as standard input, the words of `tail` as the program's arguments
// (the command tail dosrun makes of them) and at most `instruction_limit`
// instructions (0 or less: no limit). No time limit: the page stops a run
// by ending its worker. Every PROGRESS_EVERY instructions the module's
// onRunProgress(instructions, text), when it has one, is given the count so
// far and the standard output written since the last call, decoded to
// UTF-8 (as bytes), so that a run the page ends still shows what it wrote. The answer
// is
//   kind          "exited", "limit" or "stopped"
//   status        dosrun's exit status for the run (125: the arguments are
//                 too long, and nothing ran)
//   instructions  the number executed
//   translations  the blocks the core translated into WebAssembly
//   output        standard output, the bytes; output_text decoded to UTF-8
//   errors        standard error decoded to UTF-8
//   message       dosrun's message when the run did not exit
//   disk_full     1 when a write was cut short or refused because the quota
//                 was spent, else 0
//   disk_limit    the quota, in bytes
//   file:NAME     each file the directory holds at the end that is not a
//                 staged file unchanged
//
// engine_run_profiled: the same run of a Veldrin source's program (its
// bytes, as engine_compile takes them), built with its debug information,
// with the core's profile on; the answer adds
//   profile       the profile by source line and by function as JSON, as
//                 veldrin-run --profile-out writes it (run_profile.h)
//   compile:NAME, assemble:NAME  the build's answers, as engine_compile's
//                 and engine_assemble's (debug_program_build.h)
// A source that does not build answers kind "stopped", status 125 and a
// message, and runs nothing: the build's answers tell why.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "captured_streams.h"
#include "common/whole_files.h"
#include "debug_program_build.h"
#include "dosrun/machine.h"
#include "dosrun/program_segment.h"
#include "engine_results.h"
#include "run_answers.h"
#include "run_profile.h"
#include "scratch_directory.h"
#include "staged_files.h"
#include "text/cp866.h"

namespace {

constexpr const char* RUN_DIRECTORY = "/run";
// About a tenth of a second of the core in a browser.
constexpr uint64_t PROGRESS_EVERY = 20'000'000;

// Passes the count and the new output to the module's onRunProgress.
void report_progress(uint64_t instructions, const std::string& text) {
  EM_ASM({
    if (Module.onRunProgress) Module.onRunProgress($0, HEAPU8.slice($1, $1 + $2));
  }, static_cast<double>(instructions), text.data(), static_cast<int>(text.size()));
}

// Runs `image` as engine_run says and adds the answer's fields; the result
// carries the profile when `profile` asks for it. Nothing runs when the
// command tail is too long: then the answer says so, and no result is given.
std::optional<RunResult> run_image(std::vector<uint8_t> image, double instruction_limit, const char* tail,
                                   std::string_view input, bool profile) {
  std::optional<std::string> command = command_tail_of(tail);
  if (!command) {
    answer_not_started(tail_too_long());
    return std::nullopt;
  }
  ScratchDirectory directory(RUN_DIRECTORY);
  for (const auto& [name, contents] : staged_files()) write_whole_file(name, contents);
  CapturedStreams streams(input);
  MachineSettings settings{instruction_limit > 0 ? static_cast<uint64_t>(instruction_limit) : 0, 0, RUN_DIRECTORY,
                           ENGINE_DISK_LIMIT};
  settings.profile = profile;
  size_t reported = 0;
  settings.progress_every = PROGRESS_EVERY;
  settings.progress = [&](uint64_t instructions) {
    std::string fresh = streams.output_from(reported);
    report_progress(instructions, decode_cp866(fresh));
    reported += fresh.size();
  };
  RunResult result = run_com_program(image, *command, settings);

  add_run_result(result, settings.disk_limit);
  add_run_streams(streams.output(), streams.errors());
  add_written_files(directory);
  return result;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int engine_run(const uint8_t* image, int image_size, double instruction_limit,
                                               const char* tail, const char* input, int input_size) {
  clear_results();
  std::optional<RunResult> result = run_image(std::vector<uint8_t>(image, image + image_size), instruction_limit, tail,
                                              std::string_view(input, static_cast<size_t>(input_size)), false);
  return result ? run_status(*result) : STATUS_NOT_STARTED;
}

extern "C" EMSCRIPTEN_KEEPALIVE int engine_run_profiled(const char* source_text, int source_size,
                                                        double instruction_limit, const char* tail,
                                                        const char* input, int input_size) {
  clear_results();
  std::optional<DebugProgramBuild> build =
      build_with_debug_info(std::string(source_text, static_cast<size_t>(source_size)), "PROG.VLD");
  if (!build) return answer_not_started("the source does not compile and assemble");
  std::vector<uint8_t> image(build->image.begin(), build->image.end());
  std::optional<RunResult> result =
      run_image(std::move(image), instruction_limit, tail, std::string_view(input, static_cast<size_t>(input_size)), true);
  if (!result) return STATUS_NOT_STARTED;
  add_result("profile", profile_answer(result->profile, build->info, build->image));
  return run_status(*result);
}
