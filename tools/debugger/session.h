// One debug session over the protocol: the requests an editor sends, from
// initialize to disconnect, answered in order, and the events of the run
// (stopped, output, exited, terminated) sent as they happen. A request the
// session cannot answer (unknown, before initialize, missing or wrong
// arguments, about another file, while the program runs) gets an error
// response and the session goes on.
//
// Handles given to the editor (frames and variable references) hold until
// the program runs again.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "debugger/launched_program.h"
#include "debugger/stack_frames.h"
#include "debugger/protocol.h"
#include "debugger/values.h"

namespace debugger {

class Session : public RunListener {
 public:
  Session(MessageReader& reader, MessageWriter& writer) : reader_(reader), writer_(writer) {}
  ~Session() override;

  // Serves requests until disconnect or the end of the input.
  void serve();

  void stopped(const StopEvent& event) override;
  void exited(const RunResult& result) override;
  void output(int handle, const std::string& text);

 private:
  // A request that cannot be answered: the text of its error response.
  struct Refusal {
    std::string message;
  };

  Json answer(const std::string& command, const Json& arguments);
  Json initialize(const Json& arguments);
  Json launch(const Json& arguments);
  Json set_breakpoints(const Json& arguments);
  Json set_function_breakpoints(const Json& arguments);
  Json configuration_done();
  Json threads();
  Json stack_trace(const Json& arguments);
  Json scopes(const Json& arguments);
  Json variables(const Json& arguments);
  Json set_variable(const Json& arguments);
  Json evaluate(const Json& arguments);
  Json resume(Command command);
  Json pause();
  Json end_session(bool terminate_only);

  void send_event(const std::string& event, Json body);
  void apply_breakpoints();
  LaunchedProgram& program();
  void require_stopped();
  void refresh_frames();
  const Frame& frame(const Json& arguments);
  struct Handle {
    int scope = 0;  // 1..4 for a frame's scope, 0 for a view
    size_t frame = 0;
    View view;
  };
  int handle_for(const View& view);
  Handle handle_numbered(int reference) const;
  Handle handle_at(const Json& arguments) const;
  std::vector<View> views_under(const Handle& handle);
  Json variable_json(const View& view);
  std::vector<View> scope_views(int scope, const Frame& frame);
  std::optional<View> resolve(const std::string& expression, const Frame& frame);

  MessageReader& reader_;
  MessageWriter& writer_;
  bool initialized_ = false;
  bool configured_ = false;
  bool done_ = false;
  bool stop_on_entry_ = false;
  int next_breakpoint_id_ = 1;
  std::atomic<bool> terminated_sent_{false};
  // Work that must follow the response just sent (a run it starts, an event).
  std::vector<std::function<void()>> after_response_;
  std::unique_ptr<LaunchedProgram> program_;
  std::vector<uint32_t> line_breakpoints_;      // addresses, from setBreakpoints
  std::vector<uint32_t> function_breakpoints_;  // addresses, from setFunctionBreakpoints

  // Valid while the program stays stopped.
  std::vector<Frame> frames_;
  std::vector<Handle> handles_;
};

}  // namespace debugger
