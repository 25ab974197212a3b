/*
 * Answers the debug protocol's requests one at a time and turns the run's stops, output and end
 * into events. serve() reads a request, answer() picks its handler, and an exception thrown on the
 * way becomes a failed response. Work that must follow a response waits in after_response_ until
 * the response is written. Frames and variable references are built on demand while the program is
 * stopped, and resume() drops both together because they describe one stop. The run's thread calls
 * stopped() and exited(), which therefore stay away from the frames and references and use just
 * the writer and the flag for the terminated event.
 */
#include "debugger/session.h"

#include <filesystem>

#include "debugger/breakpoint_places.h"
#include "debugger/frame_scopes.h"
#include "dosrun/hex_text.h"

namespace debugger {

namespace {

constexpr int THREAD_ID = 1;
constexpr size_t MAX_FRAMES = 10000;
// Indexed by scope number. Entry 0 is blank because scope 0 marks a handle that holds an object
// and not a scope.
const char* const SCOPE_NAMES[] = {"", "Parameters", "Locals", "Globals", "Registers"};

// An argument the request must have, of the type it must have.
template <typename T>
T required(const Json& arguments, const char* name) {
  if (!arguments.is_object() || !arguments.contains(name)) throw std::runtime_error(std::string("missing argument \"") + name + "\"");
  try {
    // The library's conversion error is replaced by one that names the argument, since its text is
    // shown to the user. With T as Json, a value of whatever shape passes and the caller checks
    // further.
    return arguments.at(name).get<T>();
  } catch (const Json::exception&) {
    throw std::runtime_error(std::string("argument \"") + name + "\" has the wrong type");
  }
}

// Compares the files themselves first, so two spellings or a link to the same file match. When
// that finds no match, or cannot look at a file, the normalized texts decide: /a/./P.VLD equals
// /a/P.VLD.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

}  // namespace

// The program goes first, while the other members still exist: destroying it ends and joins the
// run's thread, which calls back into this session.
Session::~Session() { program_.reset(); }

void Session::serve() {
  while (!done_) {
    std::optional<std::string> body = reader_.next_body();
    if (!body) break;
    // Parsing without exceptions yields a discarded value for bad JSON, so the client still gets a
    // failed response, with request_seq 0 and an empty command.
    Json request = Json::parse(*body, nullptr, false);
    int seq = request.is_object() && request.contains("seq") && request["seq"].is_number_integer() ? request["seq"].get<int>() : 0;
    std::string command =
        request.is_object() && request.contains("command") && request["command"].is_string() ? request["command"].get<std::string>() : "";
    Json response = {{"type", "response"}, {"request_seq", seq}, {"command", command}};
    try {
      if (request.is_discarded()) throw std::runtime_error("the message is not JSON");
      if (!request.is_object() || request.value("type", "") != "request" || command.empty())
        throw std::runtime_error("the message is not a request");
      // Absent arguments become an empty object, so handlers can look up optional members without
      // first testing for it.
      Json arguments = request.contains("arguments") ? request["arguments"] : Json::object();
      response["body"] = answer(command, arguments);
      response["success"] = true;
    } catch (const std::exception& error) {
      response["success"] = false;
      response["message"] = error.what();
      response["body"] = {{"error", {{"id", 1}, {"format", error.what()}, {"showUser", true}}}};
    }
    // Written before the queued work runs; otherwise a resumed program could report its next stop
    // ahead of the answer to the request that resumed it.
    writer_.send(response);
    // The initialized event waits for a launch and not for initialize, because breakpoint requests
    // need the launched program's index. After a failed request the queued work is discarded
    // unrun.
    if (response["success"].get<bool>()) {
      // What follows an answer: the events it announces, a run it starts.
      if (command == "launch") send_event("initialized", Json::object());
      for (auto& work : after_response_) work();
    }
    after_response_.clear();
  }
  // Reached at the end of the input, on broken framing or after a disconnect. The run's thread is
  // joined here, so no event is sent once serve() has returned.
  program_.reset();
}

Json Session::answer(const std::string& command, const Json& arguments) {
  if (command == "initialize") return initialize(arguments);
  if (!initialized_) throw std::runtime_error("the session is not initialized (send \"initialize\" first)");
  if (command == "launch") return launch(arguments);
  if (command == "attach") throw std::runtime_error("attach is not supported: launch the program");
  if (command == "setBreakpoints") return set_breakpoints(arguments);
  if (command == "setFunctionBreakpoints") return set_function_breakpoints(arguments);
  // Initialize offers no exception filters, so there is nothing to set and the list is empty.
  if (command == "setExceptionBreakpoints") return {{"breakpoints", Json::array()}};
  if (command == "configurationDone") return configuration_done();
  if (command == "threads") return threads();
  if (command == "stackTrace") return stack_trace(arguments);
  if (command == "scopes") return scopes(arguments);
  if (command == "variables") return variables(arguments);
  if (command == "setVariable") return set_variable(arguments);
  if (command == "evaluate") return evaluate(arguments);
  if (command == "continue") return resume(Command::CONTINUE);
  if (command == "next") return resume(Command::NEXT);
  if (command == "stepIn") return resume(Command::STEP_IN);
  if (command == "stepOut") return resume(Command::STEP_OUT);
  if (command == "pause") return pause();
  if (command == "terminate") return end_session(true);
  if (command == "disconnect") return end_session(false);
  throw std::runtime_error("unknown request \"" + command + "\"");
}

Json Session::initialize(const Json&) {
  if (initialized_) throw std::runtime_error("the session is already initialized");
  initialized_ = true;
  return {{"supportsConfigurationDoneRequest", true},
          {"supportsFunctionBreakpoints", true},
          {"supportsSetVariable", true},
          {"supportsEvaluateForHovers", true},
          {"supportsTerminateRequest", true},
          {"supportsConditionalBreakpoints", false},
          {"supportsStepBack", false},
          {"exceptionBreakpointFilters", Json::array()}};
}

Json Session::launch(const Json& arguments) {
  // A failed launch leaves program_ empty and may be tried again. A terminated program still
  // occupies it, so a session runs one program at most.
  if (program_) throw std::runtime_error("a program is already launched");
  LaunchSettings settings;
  settings.program = required<std::string>(arguments, "program");
  if (arguments.contains("args")) {
    const Json& args = arguments["args"];
    // A string is passed on as one argument, without splitting at blanks; an array gives one
    // argument for each of its words.
    if (args.is_string()) {
      settings.arguments.push_back(args.get<std::string>());
    } else if (args.is_array()) {
      for (const Json& word : args) {
        if (!word.is_string()) throw std::runtime_error("argument \"args\" has the wrong type");
        settings.arguments.push_back(word.get<std::string>());
      }
    } else {
      throw std::runtime_error("argument \"args\" has the wrong type");
    }
  }
  if (arguments.contains("stdin")) settings.input_path = required<std::string>(arguments, "stdin");
  if (arguments.contains("cwd")) settings.cwd = required<std::string>(arguments, "cwd");
  // value() throws unless it is called on an object, which the required program argument has
  // already established. A value of the wrong type throws too and fails the request before
  // anything is built.
  stop_on_entry_ = arguments.value("stopOnEntry", false);
  std::string error;
  program_ = LaunchedProgram::launch(settings, *this, [this](int handle, const std::string& text) { output(handle, text); },
                                     error);
  if (!program_) throw std::runtime_error(error);
  // The thread only waits at this point. The first instruction runs after configurationDone, so
  // breakpoints can be set before it.
  program_->run().start();
  return Json::object();
}

LaunchedProgram& Session::program() {
  if (!program_) throw std::runtime_error("no program is launched");
  return *program_;
}

Json Session::set_breakpoints(const Json& arguments) {
  Json source = required<Json>(arguments, "source");
  std::string path = required<std::string>(source, "path");
  if (!same_file(path, program().source_path()))
    throw std::runtime_error("breakpoints can be set only in the launched program, " + program().source_path());
  std::vector<uint32_t> lines;
  if (arguments.contains("breakpoints")) {
    for (const Json& breakpoint : required<Json>(arguments, "breakpoints")) lines.push_back(required<uint32_t>(breakpoint, "line"));
  } else if (arguments.contains("lines")) {
    lines = required<std::vector<uint32_t>>(arguments, "lines");
  }
  const debug_info::Index& index = program().index();
  // Each request carries the full list and replaces the previous one. The lines have been read by
  // now, so a malformed request leaves the old breakpoints in force.
  line_breakpoints_.clear();
  Json answers = Json::array();
  for (uint32_t line : lines) {
    Json answer = {{"id", next_breakpoint_id_++}, {"source", {{"path", program().source_path()}}}};
    // A line without an address is still answered, unverified, so the answers match the request in
    // number and order. The line sent back is the one the lookup settled on, which lets the client
    // move its mark.
    BreakpointPlace place = source_breakpoint(index, line);
    answer["verified"] = place.address.has_value();
    answer["line"] = place.line;
    if (!place.message.empty()) answer["message"] = place.message;
    if (place.address) line_breakpoints_.push_back(*place.address);
    answers.push_back(answer);
  }
  apply_breakpoints();
  return {{"breakpoints", answers}};
}

Json Session::set_function_breakpoints(const Json& arguments) {
  Json list = required<Json>(arguments, "breakpoints");
  const debug_info::Index& index = program().index();
  function_breakpoints_.clear();
  Json answers = Json::array();
  for (const Json& breakpoint : list) {
    std::string name = required<std::string>(breakpoint, "name");
    Json answer = {{"id", next_breakpoint_id_++}};
    const debug_info::Function* function = index.function_named(name);
    if (!function) {
      answer["verified"] = false;
      answer["message"] = "no function named " + name;
    } else {
      answer["verified"] = true;
      // The breakpoint sits at the function's body address, so the line shown is the one for that
      // address. When it has none (0), the function's own line is used.
      uint32_t body_line = index.source_line_at(function->body);
      answer["line"] = body_line ? body_line : function->line;
      answer["source"] = {{"path", program().source_path()}};
      function_breakpoints_.push_back(function->body);
    }
    answers.push_back(answer);
  }
  apply_breakpoints();
  return {{"breakpoints", answers}};
}

// The two kinds are kept apart because each request replaces its own kind alone, and the run takes
// their union. A line and a function that share an address give one entry in the set.
void Session::apply_breakpoints() {
  std::set<uint32_t> addresses(line_breakpoints_.begin(), line_breakpoints_.end());
  addresses.insert(function_breakpoints_.begin(), function_breakpoints_.end());
  program().run().set_breakpoints(addresses);
}

Json Session::configuration_done() {
  if (configured_) throw std::runtime_error("the configuration is already done");
  // Looked up before the flag is set: without a program this throws, and the client can send
  // configurationDone again after a launch.
  LaunchedProgram& launched = program();
  configured_ = true;
  if (stop_on_entry_) {
    // Marks the run as begun without executing anything, which is what lets stack and variable
    // requests pass require_stopped() at entry.
    launched.run().stop_at_entry();
    after_response_.push_back([this] { send_event("stopped", {{"reason", "entry"}, {"threadId", THREAD_ID}, {"allThreadsStopped", true}}); });
  } else {
    after_response_.push_back([&launched] { launched.run().command(Command::CONTINUE); });
  }
  return Json::object();
}

Json Session::threads() {
  // The client may ask before a launch, so a general name stands in until there is a program.
  std::string name = program_ ? program_->info().source : "program";
  return {{"threads", Json::array({{{"id", THREAD_ID}, {"name", name}}})}};
}

void Session::require_stopped() {
  if (!program().run().stopped()) throw std::runtime_error("the program is not stopped");
}

void Session::refresh_frames() {
  // An empty list means the chain has not been walked for this stop; resume() empties it again.
  if (!frames_.empty()) return;
  // Fetched before inspect() and not inside its callback: both lock the run's mutex, which is not
  // recursive, so the nested call would deadlock.
  uint16_t stop_ip = program().run().stop_ip();
  program().run().inspect([&](DosMachine& machine) {
    frames_ = call_chain(machine.cpu(), stop_ip, program().index(), MAX_FRAMES);
  });
}

Json Session::stack_trace(const Json& arguments) {
  require_stopped();
  refresh_frames();
  size_t start = arguments.value("startFrame", 0u);
  size_t levels = arguments.value("levels", 0u);
  Json list = Json::array();
  // Zero levels means all frames from the start on. With 50 frames, start 20 and levels 20 give
  // frames 20 to 39, while totalFrames still says 50 so that the client can ask for the rest.
  for (size_t i = start; i < frames_.size() && (levels == 0 || i < start + levels); ++i) {
    const Frame& f = frames_[i];
    std::string name = !f.function ? "code at " + hex(f.ip, 4) : f.function->main ? "main program" : f.function->name;
    // Ids are the position plus one, which frame() undoes. A frame without a known source line has
    // line and column 0 and carries no source.
    Json frame = {{"id", static_cast<int>(i) + 1}, {"name", name}, {"line", f.line}, {"column", f.line ? 1 : 0},
                  {"instructionPointerReference", hex(f.ip, 4)}};
    if (f.line) frame["source"] = {{"name", program().info().source}, {"path", program().source_path()}};
    list.push_back(frame);
  }
  return {{"stackFrames", list}, {"totalFrames", frames_.size()}};
}

const Frame& Session::frame(const Json& arguments) {
  require_stopped();
  refresh_frames();
  // Without a frameId, as an evaluate request may come, the first frame of the chain is used.
  int id = arguments.contains("frameId") ? required<int>(arguments, "frameId") : 1;
  if (id < 1 || static_cast<size_t>(id) > frames_.size()) throw std::runtime_error("no frame " + std::to_string(id));
  return frames_[static_cast<size_t>(id) - 1];
}

Json Session::scopes(const Json& arguments) {
  // Checked here because frame() would quietly fall back to the first frame.
  required<int>(arguments, "frameId");
  const Frame& f = frame(arguments);
  // The handle keeps the frame's position, recovered from its address in the vector, and not a
  // pointer to it.
  size_t index = static_cast<size_t>(&f - frames_.data());
  Json list = Json::array();
  for (int scope = PARAMETERS; scope <= REGISTERS; ++scope) {
    // Code outside any known function shows just globals and registers; a function without
    // parameters skips that scope.
    if (scope == PARAMETERS && (!f.function || f.function->parameters.empty())) continue;
    if (scope == LOCALS && !f.function) continue;
    // The reference is the list's size after the push, so the first handle is 1. Zero is left
    // free, since the protocol reads it as having no children.
    handles_.push_back({scope, index, {}});
    list.push_back({{"name", SCOPE_NAMES[scope]},
                    {"presentationHint", scope == REGISTERS ? "registers" : scope == LOCALS ? "locals" : scope == PARAMETERS ? "arguments" : "globals"},
                    {"variablesReference", static_cast<int>(handles_.size())},
                    {"expensive", false}});
  }
  return {{"scopes", list}};
}

std::vector<View> Session::scope_views(int scope, const Frame& f) {
  return debugger::scope_views(static_cast<Scope>(scope), f, program().machine().cpu(), program().info());
}

// Stores an object for later expansion and returns its reference: the fifth handle is number 5 and
// is read back from entry 4.
int Session::handle_for(const View& view) {
  handles_.push_back({0, 0, view});
  return static_cast<int>(handles_.size());
}

Json Session::variable_json(const View& view) {
  Values values(program().machine().cpu(), program().index());
  // Only an object with children takes a handle, and the children are not read until the client
  // asks for that reference.
  bool expandable = values.has_children(view);
  return {{"name", view.name},
          {"value", values.text(view)},
          {"type", values.type_text(view)},
          {"evaluateName", view.name},
          {"variablesReference", expandable ? handle_for(view) : 0}};
}

// Returns a copy, because variable_json() may append to handles_ while the caller still uses the
// handle, and growth would invalidate a reference into it.
Session::Handle Session::handle_numbered(int reference) const {
  if (reference < 1 || static_cast<size_t>(reference) > handles_.size())
    throw std::runtime_error("no variables under reference " + std::to_string(reference));
  return handles_[static_cast<size_t>(reference) - 1];
}

Session::Handle Session::handle_at(const Json& arguments) const {
  return handle_numbered(required<int>(arguments, "variablesReference"));
}

// The objects a handle shows: a scope's variables, or an object's children.
std::vector<View> Session::views_under(const Handle& handle) {
  // The frame position is still valid here because resume() clears frames and handles together.
  if (handle.scope != 0) return scope_views(handle.scope, frames_[handle.frame]);
  return Values(program().machine().cpu(), program().index()).children(handle.view);
}

Json Session::variables(const Json& arguments) {
  require_stopped();
  Handle handle = handle_at(arguments);
  Json list = Json::array();
  if (handle.scope == REGISTERS) {
    // Read from the processor as it stands, so whichever frame the scope was opened on, the
    // registers are those of the stop.
    cpu8086::Registers r = program().machine().cpu().registers();
    for (const auto& [name, value] : register_values(r))
      list.push_back({{"name", name}, {"value", hex(value, 4) + " (" + std::to_string(value) + ")"}, {"variablesReference", 0}});
    list.push_back({{"name", "FLAGS"}, {"value", flag_letters(r.flags)}, {"variablesReference", 0}});
    return {{"variables", list}};
  }
  for (const View& view : views_under(handle)) list.push_back(variable_json(view));
  return {{"variables", list}};
}

Json Session::set_variable(const Json& arguments) {
  require_stopped();
  int reference = required<int>(arguments, "variablesReference");
  std::string name = required<std::string>(arguments, "name");
  std::string value = required<std::string>(arguments, "value");
  Handle handle = handle_numbered(reference);
  // Register rows are not views, so the search by name below could not find them.
  if (handle.scope == REGISTERS) throw std::runtime_error("registers cannot be set");
  Values values(program().machine().cpu(), program().index());
  // The first exact match wins. The value in the answer is formatted anew after the assignment, so
  // the client does not merely get its own text back.
  for (const View& view : views_under(handle)) {
    if (view.name != name) continue;
    if (std::optional<std::string> error = values.assign(view, value)) throw std::runtime_error(*error);
    return {{"value", values.text(view)}, {"type", values.type_text(view)}, {"variablesReference", 0}};
  }
  throw std::runtime_error("no variable named " + name);
}

std::optional<View> Session::resolve(const std::string& expression, const Frame& f) {
  return resolve_designator(expression, f, program().machine().cpu(), program().index(), program().info());
}

Json Session::evaluate(const Json& arguments) {
  std::string expression = required<std::string>(arguments, "expression");
  const Frame& f = frame(arguments);
  std::optional<View> view = resolve(expression, f);
  if (!view) throw std::runtime_error("\"" + expression + "\" is not a variable here");
  // Goes through the same path as a listed variable, so a structured result gets a reference the
  // client can expand.
  Json variable = variable_json(*view);
  return {{"result", variable["value"]}, {"type", variable["type"]}, {"variablesReference", variable["variablesReference"]}};
}

Json Session::resume(Command command) {
  require_stopped();
  if (!configured_) throw std::runtime_error("the configuration is not done yet");
  // Dropped before the program moves: its memory and stack are about to change, and a reference
  // from this stop must be refused afterwards.
  frames_.clear();
  handles_.clear();
  LaunchedProgram& launched = program();
  // Queued so that the response goes out first. The captured reference stays valid because
  // program_ is not released until serve() has left its loop.
  after_response_.push_back([&launched, command] { launched.run().command(command); });
  return command == Command::CONTINUE ? Json{{"allThreadsContinued", true}} : Json::object();
}

// Only asks for the stop and does not wait for it; the stopped event follows from the run's
// thread. The run ignores the request when it is not running.
Json Session::pause() {
  program().run().pause();
  return Json::object();
}

Json Session::end_session(bool terminate_only) {
  if (program_) {
    // Returns after the run's thread has been joined, so no stop or output can follow the
    // terminated event queued below.
    program_->run().terminate();
    // The exchange lets whichever comes first, this request or the program's own exit, send the
    // event, so the client sees it once.
    if (!terminated_sent_.exchange(true)) {
      after_response_.push_back([this] { send_event("terminated", Json::object()); });
    }
  }
  // Disconnect ends the loop after this response and its queued event are sent; terminate leaves
  // the session answering requests.
  if (!terminate_only) done_ = true;
  return Json::object();
}

void Session::send_event(const std::string& event, Json body) {
  writer_.send({{"type", "event"}, {"event", event}, {"body", std::move(body)}});
}

void Session::stopped(const StopEvent& event) {
  Json body = {{"reason", event.reason}, {"threadId", THREAD_ID}, {"allThreadsStopped", true}};
  if (!event.description.empty()) {
    body["description"] = event.description;
    body["text"] = event.description;
  }
  send_event("stopped", body);
}

void Session::exited(const RunResult& result) {
  send_event("exited", {{"exitCode", run_status(result)}});
  // Follows the exited event, so the client has the exit code before it learns that the session's
  // program is gone.
  if (!terminated_sent_.exchange(true)) send_event("terminated", Json::object());
}

void Session::output(int handle, const std::string& text) {
  // Handle 2 is the standard error of DOS; other handles are reported as standard output.
  send_event("output", {{"category", handle == 2 ? "stderr" : "stdout"}, {"output", text}});
}

}  // namespace debugger
