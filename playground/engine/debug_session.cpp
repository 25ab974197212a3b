/*
 * Runs one program under a stepper in slices and describes its stops as JSON. start() builds and
 * loads the program and ties machine, line index and stepper together; command() begins a
 * movement, advance() carries it on by a budget of instructions, and stop() tells where it halted.
 * The call chain and the variable handles belong to the current stop and are dropped when the next
 * command begins. Just before that, once a stop has been shown, command() keeps a snapshot of
 * memory, registers and frames, against which the next stop marks what changed.
 */
#include "debug_session.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/whole_files.h"
#include "debug_program_build.h"
#include "debugger/breakpoint_places.h"
#include "debugger/frame_scopes.h"
#include "dosrun/hex_text.h"
#include "run_answers.h"
#include "run_profile.h"
#include "staged_files.h"

namespace {

constexpr const char* RUN_DIRECTORY = "/debug";
constexpr const char* SOURCE_NAME = "PROG.VLD";
constexpr size_t MAX_FRAMES = 10000;
// For a plain address asked for with length 0; a variable takes its own size instead. Either is
// then cut to the maximum.
constexpr uint32_t DEFAULT_MEMORY_LENGTH = 64;
constexpr uint32_t MAX_MEMORY_LENGTH = 4096;

// The program's start-up code stands before the first line read, and the
// line map gives it line 1: code outside every function has no line here.
uint32_t frame_line(const debugger::Frame& frame) { return frame.function ? frame.line : 0; }

std::string frame_name(const debugger::Frame& frame) {
  if (!frame.function) return "code at " + hex(frame.ip, 4);
  return frame.function->main ? "main program" : frame.function->name;
}

// A number in `base`, its digits alone (no sign, no blank); none when it
// does not fit 32 bits.
std::optional<uint32_t> number_of(const std::string& text, int base) {
  uint32_t value = 0;
  // from_chars stops at the first character that is no digit of the base, so the test of `end`
  // refuses "12G" in base 16 instead of taking it as 12h.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

DebugSession::DebugSession(std::string input, uint64_t instruction_limit, bool profile)
    : directory_(std::make_unique<ScratchDirectory>(RUN_DIRECTORY)),
      streams_(std::move(input)),
      machine_(MachineSettings{0, 0, RUN_DIRECTORY, ENGINE_DISK_LIMIT, profile}),
      instruction_limit_(instruction_limit) {}

std::unique_ptr<DebugSession> DebugSession::start(const std::string& source, const std::string& tail_text,
                                                  std::string input, uint64_t instruction_limit, bool profile,
                                                  std::string& error) {
  std::optional<DebugProgramBuild> built = build_with_debug_info(source, SOURCE_NAME);
  if (!built) {
    error = "the source does not compile and assemble";
    return nullptr;
  }
  std::optional<std::string> tail = command_tail_of(tail_text);
  if (!tail) {
    error = tail_too_long();
    return nullptr;
  }
  std::unique_ptr<DebugSession> session(new DebugSession(std::move(input), instruction_limit, profile));
  // After the constructor has made the run directory and before the load, so that the files exist
  // at the program's first instruction.
  for (const auto& [name, contents] : staged_files()) write_whole_file(name, contents);
  // Moved before the index is made: the index must be built from the session's own info_, as
  // built->info no longer holds the data afterwards.
  session->info_ = std::move(built->info);
  session->image_ = built->image;
  session->profiling_ = profile;
  session->index_ = std::make_unique<debug_info::Index>(session->info_);
  session->machine_.set_streams(&session->streams_);
  if (!session->machine_.load(std::vector<uint8_t>(built->image.begin(), built->image.end()), *tail)) {
    error = session->machine_.result().message;
    return nullptr;
  }
  session->stepper_ = std::make_unique<debugger::Stepper>(session->machine_, *session->index_);
  return session;
}

Json DebugSession::set_breakpoints(const std::vector<uint32_t>& lines, const std::vector<uint32_t>& asm_lines) {
  // A set, since a source line and an .ASM line may be placed at the same address. A line without
  // a place is answered as unverified and adds nothing.
  std::set<uint32_t> addresses;
  auto placed = [&](const debugger::BreakpointPlace& place) {
    if (place.address) addresses.insert(*place.address);
    return Json{{"requested", place.requested}, {"line", place.line}, {"verified", place.address.has_value()},
                {"message", place.message}};
  };
  Json answer = {{"source", Json::array()}, {"asm", Json::array()}};
  for (uint32_t line : lines) answer["source"].push_back(placed(debugger::source_breakpoint(*index_, line)));
  for (uint32_t line : asm_lines) answer["asm"].push_back(placed(debugger::asm_breakpoint(info_, line)));
  stepper_->set_breakpoints(addresses);
  return answer;
}

bool DebugSession::command(debugger::Command command) {
  // The stepper is not told of the instruction limit, so limit_reached_ is what refuses a command
  // after advance() ended the run on it.
  if (stepper_->running() || stepper_->over() || limit_reached_) return false;
  // Taken before the stepper begins, while memory and frames are still those of the stop shown.
  // After the clearing below, references count from 1 again, so those of the earlier stop no
  // longer hold.
  if (stop_shown_) take_snapshot();
  frames_.clear();
  handles_.clear();
  stepper_->begin(command);
  return true;
}

void DebugSession::pause() {
  if (stepper_->running()) stepper_->request_pause();
}

DebugSession::Slice DebugSession::advance(uint64_t budget) {
  // A limit of 0 means none. Reaching it is noticed on the call after the slice that used it up,
  // so a program that ends on its last allowed instruction still ends by itself.
  if (instruction_limit_ != 0) {
    uint64_t done = instructions();
    if (done >= instruction_limit_) {
      limit_reached_ = true;
      return Slice::ENDED;
    }
    // With a limit of 1000, 900 done and a budget of 500, this slice gets 100.
    budget = std::min(budget, instruction_limit_ - done);
  }
  std::optional<debugger::StopEvent> event = stepper_->advance(budget);
  // Flushed after a slice even when the program runs on, so that its output so far can be shown.
  machine_.flush_output();
  if (!event) return Slice::RUNNING;
  last_stop_ = *event;
  return event->reason == "end" ? Slice::ENDED : Slice::STOPPED;
}

// The limit is kept here and not by the machine, whose own result cannot name it: kind and message
// are replaced, the other fields stay.
RunResult DebugSession::result() {
  RunResult result = machine_.result();
  if (limit_reached_) {
    cpu8086::Registers r = machine_.cpu().registers();
    result.kind = RunResult::Kind::LIMIT_REACHED;
    result.message = "instruction limit of " + std::to_string(instruction_limit_) + " reached at " + hex(r.cs, 4) +
                     ":" + hex(r.ip, 4) + " (raise it with --limit N)";
  }
  return result;
}

std::string DebugSession::profile() { return profile_answer(machine_.profile_counts(), info_, image_); }

// The one place that makes a stop's answer.
Json DebugSession::stop(const std::string& reason, const std::string& description) {
  cpu8086::Cpu& cpu = machine_.cpu();
  uint16_t ip = stepper_->stop_ip();
  Json frames = Json::array();
  // chain() also fills frames_, whose front() the answer below reads, so this loop comes first.
  for (const debugger::Frame& frame : chain()) {
    // After a three-byte call at 0102h a caller's ip is 0105h, the return address; 0104h still
    // lies within the call, where 0105h could give the next instruction's line. The "address"
    // field keeps the ip itself.
    uint32_t code = frames.empty() ? frame.ip : static_cast<uint32_t>(frame.ip - 1);  // a caller's: its call
    frames.push_back({{"name", frame_name(frame)}, {"line", frame_line(frame)}, {"asmLine", index_->asm_line_at(code)},
                      {"address", frame.ip}});
  }
  std::vector<std::string> changed;
  cpu8086::Registers r = cpu.registers();
  Json registers = Json::object();
  std::vector<std::pair<const char*, uint16_t>> before;
  if (last_) before = debugger::register_values(last_->registers);
  std::vector<std::pair<const char*, uint16_t>> now = debugger::register_values(r);
  // Both lists come from register_values, so place i is the same register in each. Without a
  // snapshot no register counts as changed.
  for (size_t i = 0; i < now.size(); ++i) {
    registers[now[i].first] = now[i].second;
    if (last_ && before[i].second != now[i].second) changed.push_back(now[i].first);
  }
  if (last_ && last_->registers.flags != r.flags) changed.push_back("FLAGS");
  Json answer = {{"reason", reason},
                 {"description", description},
                 {"line", frame_line(frames_.front())},
                 {"asmLine", index_->asm_line_at(ip)},
                 {"instructions", cpu.instructions()},
                 {"frames", frames},
                 {"scopes", frame_scopes(frames_.front(), &changed)},
                 {"registers", registers},
                 {"flags", {{"value", r.flags}, {"text", debugger::flag_letters(r.flags)}, {"set", debugger::flag_names(r.flags)}}}};
  // Set last, because frame_scopes(), called while the answer is put together, appends the changed
  // variables' names to the registers'.
  answer["changed"] = changed;
  // Parsed back from its text so that it nests as an object, not as a quoted string.
  if (profiling_) answer["profile"] = Json::parse(profile());
  stop_shown_ = true;
  return answer;
}

const std::vector<debugger::Frame>& DebugSession::chain() {
  // Worked out once per stop and kept until command() clears it, so frame numbers given by stop()
  // mean the same frames in scopes() and memory().
  if (frames_.empty()) frames_ = debugger::call_chain(machine_.cpu(), stepper_->stop_ip(), *index_, MAX_FRAMES);
  return frames_;
}

std::optional<Json> DebugSession::scopes(size_t frame) {
  // The running test has to come first: calling chain() during a command would keep frames that
  // the coming stop would then show as its own.
  if (stepper_->running() || frame >= chain().size()) return std::nullopt;
  return frame_scopes(frames_[frame], nullptr);
}

Json DebugSession::frame_scopes(const debugger::Frame& frame, std::vector<std::string>* changed) {
  const cpu8086::Cpu& cpu = machine_.cpu();
  bool comparable = frame_was_there(frame);
  Json scopes = Json::object();
  const std::pair<debugger::Scope, const char*> named[] = {
      {debugger::PARAMETERS, "parameters"}, {debugger::LOCALS, "locals"}, {debugger::GLOBALS, "globals"}};
  for (const auto& [scope, name] : named) {
    Json list = Json::array();
    for (const debugger::View& view : debugger::scope_views(scope, frame, cpu, info_)) {
      // Globals stay at their addresses and compare with any snapshot. Parameters and locals do so
      // only when their frame stood at the earlier stop; otherwise the old bytes there had another
      // use, and a new variable would seem changed.
      Json shown = variable(view, scope == debugger::GLOBALS || comparable);
      if (changed && shown["changed"].get<bool>()) changed->push_back(view.name);
      list.push_back(std::move(shown));
    }
    scopes[name] = std::move(list);
  }
  return scopes;
}

Json DebugSession::variable(const debugger::View& view, bool comparable) {
  debugger::Values values(machine_.cpu(), *index_);
  int ref = 0;
  // A reference is a place in handles_ counted from 1: the first variable with children gets 1,
  // and 0 means there is nothing to open.
  if (values.has_children(view)) {
    handles_.push_back({view, comparable});
    ref = static_cast<int>(handles_.size());
  }
  return {{"name", view.name},
          {"type", values.type_text(view)},
          {"value", values.text(view)},
          {"ref", ref},
          {"changed", comparable && bytes_changed(view.address, values.size(view))}};
}

std::optional<Json> DebugSession::children(int ref) {
  if (ref < 1 || static_cast<size_t>(ref) > handles_.size() || stepper_->running()) return std::nullopt;
  // A copy, not a reference: variable() below may append to handles_, which can move its elements.
  Handle handle = handles_[static_cast<size_t>(ref) - 1];
  Json list = Json::array();
  for (const debugger::View& child : debugger::Values(machine_.cpu(), *index_).children(handle.view))
    list.push_back(variable(child, handle.comparable));
  return list;
}

std::optional<uint32_t> DebugSession::address_of(const std::string& where) const {
  size_t colon = where.find(':');
  if (colon != std::string::npos) {
    std::optional<uint32_t> segment = number_of(where.substr(0, colon), 16);
    std::optional<uint32_t> offset = number_of(where.substr(colon + 1), 16);
    // number_of allows 32 bits, so larger halves are refused before the casts would cut them.
    // 1234:0010 gives 12340h + 10h = 12350h.
    if (!segment || !offset || *segment > 0xFFFF || *offset > 0xFFFF) return std::nullopt;
    return cpu8086::linear(static_cast<uint16_t>(*segment), static_cast<uint16_t>(*offset));
  }
  if (where.size() > 2 && where[0] == '0' && (where[1] == 'x' || where[1] == 'X')) return number_of(where.substr(2), 16);
  // ..h begins with a digit: "beach" is a name.
  if (where.size() > 1 && std::isdigit(static_cast<unsigned char>(where[0])) && (where.back() == 'h' || where.back() == 'H'))
    return number_of(where.substr(0, where.size() - 1), 16);
  // Digits without a mark are decimal: "10" is 10, while "10h" and "0x10" are 16. A name gives
  // none, and memory() then looks it up as a variable.
  return number_of(where, 10);
}

std::optional<Json> DebugSession::memory(const std::string& where, uint32_t length, size_t frame, std::string& bytes,
                                         std::string& error) {
  if (stepper_->running()) {
    error = "the program is running";
    return std::nullopt;
  }
  cpu8086::Cpu& cpu = machine_.cpu();
  Json answer = Json::object();
  std::optional<uint32_t> address = address_of(where);
  // 1048575 (FFFFFh) passes; 1048576 is refused, neither wrapped to 0 nor tried as a name.
  if (address && *address > cpu8086::ADDRESS_MASK) {
    error = "\"" + where + "\" is beyond the machine's memory (at most FFFFFh)";
    return std::nullopt;
  }
  if (address) {
    length = length ? length : DEFAULT_MEMORY_LENGTH;
  } else {
    std::optional<debugger::View> view;
    // A frame number past the chain leaves the view empty and ends in the same error as an unknown
    // name.
    if (frame < chain().size()) view = debugger::resolve_designator(where, frames_[frame], cpu, *index_, info_);
    if (!view) {
      error = "\"" + where + "\" is neither an address nor a variable here";
      return std::nullopt;
    }
    debugger::Values values(cpu, *index_);
    address = view->address;
    length = length ? length : values.size(*view);
    answer["variable"] = {{"name", view->name}, {"type", values.type_text(*view)}};
  }
  length = std::min(length, MAX_MEMORY_LENGTH);
  bytes.resize(length);
  // The start is in range but the end may not be, so addresses wrap: 4 bytes from FFFFEh are
  // FFFFEh, FFFFFh, 0 and 1.
  for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(cpu.peek((*address + i) & cpu8086::ADDRESS_MASK));
  answer["address"] = *address;
  return answer;
}

// Function and bp together identify a frame: a recursive call has the same function but another
// bp, so its locals are not compared with its caller's.
bool DebugSession::frame_was_there(const debugger::Frame& frame) const {
  return last_ && last_->frames.count({frame.function, frame.bp}) != 0;
}

// Compares bytes, so storing the same value again is no change. Before the first snapshot the
// answer is false.
bool DebugSession::bytes_changed(uint32_t address, uint32_t size) {
  if (!last_) return false;
  const uint8_t* memory = machine_.cpu().memory();
  for (uint32_t i = 0; i < size; ++i) {
    uint32_t at = (address + i) & cpu8086::ADDRESS_MASK;
    if (memory[at] != last_->memory[at]) return true;
  }
  return false;
}

// The state of this stop, for the next one to compare with.
void DebugSession::take_snapshot() {
  cpu8086::Cpu& cpu = machine_.cpu();
  Snapshot snapshot;
  // All of memory is copied, since which variables the next stop or an opened child will compare
  // is not known yet.
  snapshot.memory.assign(cpu.memory(), cpu.memory() + cpu8086::MEMORY_SIZE);
  snapshot.registers = cpu.registers();
  for (const debugger::Frame& frame : chain()) snapshot.frames.insert({frame.function, frame.bp});
  last_ = std::move(snapshot);
}
