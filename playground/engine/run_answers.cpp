/*
 * Turns the page's argument text into a command tail before a run, and the run's outcome, streams
 * and files into named fields after it. The answer functions only add to the shared result list,
 * so the entry point must clear it first. A run that never starts gets a shorter set of fields.
 */
#include "run_answers.h"

#include <vector>

#include "dosrun/program_segment.h"
#include "engine_results.h"
#include "staged_files.h"
#include "text/cp866.h"

namespace {

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  size_t start = text.find_first_not_of(" \t");
  while (start != std::string_view::npos) {
    size_t end = text.find_first_of(" \t", start);
    // The last word has no blank after it, so end is npos and substr takes the rest: "a  bc" gives
    // "a" and "bc", and blank text gives no words.
    words.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    start = end == std::string_view::npos ? end : text.find_first_not_of(" \t", end);
  }
  return words;
}

const char* kind_name(RunResult::Kind kind) {
  switch (kind) {
    case RunResult::Kind::EXITED: return "exited";
    case RunResult::Kind::LIMIT_REACHED:
    // Both ways of running out of allowance look the same to the page.
    case RunResult::Kind::TIME_OUT: return "limit";
    case RunResult::Kind::STOPPED:
    case RunResult::Kind::NOT_STARTED: return "stopped";
  }
  return "stopped";
}

}  // namespace

std::optional<std::string> command_tail_of(std::string_view text) { return command_tail(words_of(text)); }

std::string tail_too_long() { return "the arguments are longer than " + std::to_string(MAX_COMMAND_TAIL) + " characters"; }

// The status is returned as well as added, so an entry point can pass it straight on as its own
// result.
int answer_not_started(const std::string& message) {
  add_result("kind", "stopped");
  add_result_number("status", STATUS_NOT_STARTED);
  add_result_number("instructions", 0);
  add_result("message", message);
  return STATUS_NOT_STARTED;
}

void add_run_result(const RunResult& result, uint64_t disk_limit) {
  add_result("kind", kind_name(result.kind));
  add_result_number("status", run_status(result));
  add_result_number("instructions", static_cast<int64_t>(result.instructions));
  add_result_number("translations", static_cast<int64_t>(result.translations));
  add_result("message", result.message);
  add_result_number("disk_full", result.disk_full ? 1 : 0);
  add_result_number("disk_limit", static_cast<int64_t>(disk_limit));
}

void add_run_streams(const std::string& output, const std::string& errors) {
  add_result("output", output);
  add_result("output_text", decode_cp866(output));
  add_result("errors", decode_cp866(errors));
}

void add_written_files(const ScratchDirectory& directory) {
  for (const auto& [name, contents] : directory.files()) {
    auto staged = staged_files().find(name);
    // A staged file the run rewrote with the same bytes counts as unchanged, and one it deleted is
    // not mentioned.
    if (staged == staged_files().end() || staged->second != contents) add_result("file:" + name, contents);
  }
}
