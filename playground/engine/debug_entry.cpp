// The debugger's entry points: one debug session at a time (debug_session.h),
// which engine_debug_start begins (ending the one before) and
// engine_debug_end ends. Each answers through the results (engine_results.h):
//
//   engine_debug_start(source, size, tail, input, input_size, limit, profile)
//       ok       1 when the program was built and loaded, else 0 with
//       error    why not
//       compile:NAME, assemble:NAME  the build's answers, as
//                engine_compile's and engine_assemble's (debug_program_build.h)
//       (profile 1: every stop, and the end, carry the profile so far)
//   engine_debug_breakpoints(lines, count, asm_lines, asm_count)
//       verified JSON: where each went (DebugSession::set_breakpoints)
//   engine_debug_command(name)  "continue", "next", "stepIn", "stepOut"
//       ok       1 when it began, 0 while one runs or after the end
//   engine_debug_pause()  the command running stops at the next slice
//   engine_debug_advance(budget)  a slice of at most `budget` instructions:
//       state    "running", "stopped" or "ended"
//       instructions, output_text (decoded, written since the last slice)
//       stop     when stopped: JSON (DebugSession::stop)
//       ended:   the run's answer as engine_run gives it (run_answers.h),
//                and profile (as engine_run_profiled's) when profiling
//   engine_debug_entry()  stop: the program before its first instruction
//   engine_debug_scopes(frame)  scopes: JSON, or error
//   engine_debug_children(ref)  variables: JSON, or error
//   engine_debug_memory(where, length, frame)
//       memory JSON { address, name, type }, bytes; or error
//   engine_debug_end()  ends the session (its directory is removed)
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debug_session.h"
#include "engine_results.h"
#include "run_answers.h"
#include "text/cp866.h"

namespace {

std::unique_ptr<DebugSession> session;

std::vector<uint32_t> numbers(const uint32_t* values, int count) {
  return values && count > 0 ? std::vector<uint32_t>(values, values + count) : std::vector<uint32_t>();
}

bool have_session() {
  if (session) return true;
  add_result("error", "no program is being debugged");
  return false;
}

void add_json(const char* name, const std::optional<Json>& value, const std::string& error) {
  if (value) add_result(name, value->dump());
  else add_result("error", error);
}

void add_ended() {
  add_result("state", "ended");
  add_run_result(session->result(), ENGINE_DISK_LIMIT);
  add_run_streams(session->streams().output(), session->streams().errors());
  add_written_files(session->directory());
  if (session->profiling()) add_result("profile", session->profile());
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int engine_debug_start(const char* source, int source_size, const char* tail, const char* input,
                                            int input_size, double instruction_limit, int profile) {
  clear_results();
  session.reset();
  std::string error;
  session = DebugSession::start(std::string(source, static_cast<size_t>(source_size)), tail,
                                std::string(input, static_cast<size_t>(input_size)),
                                instruction_limit > 0 ? static_cast<uint64_t>(instruction_limit) : 0, profile != 0,
                                error);
  add_result_number("ok", session ? 1 : 0);
  if (!session) add_result("error", error);
  return session ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int engine_debug_breakpoints(const uint32_t* lines, int count, const uint32_t* asm_lines,
                                                  int asm_count) {
  clear_results();
  if (!have_session()) return 0;
  add_result("verified", session->set_breakpoints(numbers(lines, count), numbers(asm_lines, asm_count)).dump());
  return 1;
}

EMSCRIPTEN_KEEPALIVE int engine_debug_command(const char* name) {
  clear_results();
  if (!have_session()) return 0;
  const std::pair<const char*, debugger::Command> commands[] = {{"continue", debugger::Command::CONTINUE},
                                                                {"next", debugger::Command::NEXT},
                                                                {"stepIn", debugger::Command::STEP_IN},
                                                                {"stepOut", debugger::Command::STEP_OUT}};
  for (const auto& [text, command] : commands) {
    if (std::string(name) != text) continue;
    bool begun = session->command(command);
    add_result_number("ok", begun);
    return begun;
  }
  add_result_number("ok", 0);
  add_result("error", std::string("no command ") + name);
  return 0;
}

EMSCRIPTEN_KEEPALIVE void engine_debug_pause() {
  clear_results();
  if (session) session->pause();
}

EMSCRIPTEN_KEEPALIVE int engine_debug_advance(double budget) {
  clear_results();
  if (!have_session()) return 0;
  DebugSession::Slice slice = session->advance(budget > 0 ? static_cast<uint64_t>(budget) : 1);
  add_result_number("instructions", static_cast<int64_t>(session->instructions()));
  add_result("output_text", decode_cp866(session->take_new_output()));
  if (slice == DebugSession::Slice::RUNNING) {
    add_result("state", "running");
  } else if (slice == DebugSession::Slice::STOPPED) {
    add_result("state", "stopped");
    const debugger::StopEvent& event = session->last_stop();
    add_result("stop", session->stop(event.reason, event.description).dump());
  } else {
    add_ended();
  }
  return 1;
}

EMSCRIPTEN_KEEPALIVE int engine_debug_entry() {
  clear_results();
  if (!have_session()) return 0;
  add_result("stop", session->stop("entry", "").dump());
  return 1;
}

EMSCRIPTEN_KEEPALIVE int engine_debug_scopes(int frame) {
  clear_results();
  if (!have_session()) return 0;
  add_json("scopes", frame >= 0 ? session->scopes(static_cast<size_t>(frame)) : std::nullopt,
           "no frame " + std::to_string(frame));
  return 1;
}

EMSCRIPTEN_KEEPALIVE int engine_debug_children(int ref) {
  clear_results();
  if (!have_session()) return 0;
  add_json("variables", session->children(ref), "no variables under reference " + std::to_string(ref));
  return 1;
}

EMSCRIPTEN_KEEPALIVE int engine_debug_memory(const char* where, int length, int frame) {
  clear_results();
  if (!have_session()) return 0;
  std::string bytes, error;
  std::optional<Json> answer =
      session->memory(where, length > 0 ? static_cast<uint32_t>(length) : 0, frame > 0 ? static_cast<size_t>(frame) : 0, bytes, error);
  add_json("memory", answer, error);
  if (answer) add_result("bytes", bytes);
  return 1;
}

EMSCRIPTEN_KEEPALIVE void engine_debug_end() {
  clear_results();
  session.reset();
}

}
