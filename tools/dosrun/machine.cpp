/*
 * Runs a .COM program on the emulated CPU until it exits, fails or hits a limit. Machine owns the
 * CPU, the sandboxed drive, the handles and the DOS services; load() prepares them, then the core
 * runs in stretches and serve() deals with whatever stopped it. An ending goes through finish(),
 * which records the result and sets `finished_`. run() loops with a watchdog and the configured
 * limits, whereas DosMachine lets its caller drive single stretches through advance(), after
 * load() has succeeded.
 */
#include "dosrun/machine.h"

#include <cstdio>
#include <memory>

#include "cpu8086/cpu.h"
#include "dosrun/blocking_calls.h"
#include "dosrun/disk_quota.h"
#include "dosrun/dos_services.h"
#include "dosrun/guest_cpu.h"
#include "dosrun/handles.h"
#include "dosrun/hex_text.h"
#include "dosrun/instruction_names.h"
#include "dosrun/memory_map.h"
#include "dosrun/sandbox_root.h"
#include "dosrun/watchdog.h"

namespace {

// The largest 64-bit value, so taking the minimum with a real budget gives the real one.
constexpr uint64_t NO_BUDGET = ~0ull;

std::string address_text(uint16_t segment, uint16_t offset) { return hex(segment, 4) + ":" + hex(offset, 4); }

// The interrupts the CPU raises itself are named for their cause; any
// other is one dosrun does not serve.
std::string interrupt_name(uint8_t number) {
  std::string name = "interrupt " + hex(number, 2) + "h";
  switch (number) {
    case 0x00: return name + " (divide error)";
    case 0x01: return name + " (single step)";
    case 0x03: return name + " (breakpoint)";
    case 0x04: return name + " (overflow)";
    default: return "unsupported " + name;
  }
}

std::string seconds_text(uint64_t microseconds) {
  char text[32];
  // %g drops trailing zeros: 1500000 gives "1.5" and 2000000 gives "2".
  std::snprintf(text, sizeof text, "%g", static_cast<double>(microseconds) / 1e6);
  return text;
}

class Machine {
 public:
  explicit Machine(const MachineSettings& settings)
      : settings_(settings), quota_(settings.disk_limit), handles_(root_, quota_, time_up_), services_(handles_) {}

  // Lays the program out, unless it is too large for a .COM or its root
  // folder does not open.
  bool load(const std::vector<uint8_t>& image, const std::string& tail) {
    // Both refusals record their result through finish(), so the caller can fetch the reason after
    // a false return.
    if (image.size() > MAX_COM_SIZE) {
      finish_stopped(com_size_refusal());
      return false;
    }
    if (!root_.hold(settings_.root)) {
      finish(RunResult::Kind::NOT_STARTED, "cannot open the folder " + settings_.root + " as the drive's root");
      return false;
    }
    lay_out_memory(cpu_, image, tail);
    // With each of the 256 vectors intercepted, an interrupt stops the core and interrupt()
    // decides who handles it.
    for (unsigned vector = 0; vector < 256; ++vector) cpu_.intercept(static_cast<uint8_t>(vector));
    cpu_.stop_on_stack_wrap();
    if (settings_.profile) cpu_.set_profiling();
    return true;
  }

  RunResult run(const std::vector<uint8_t>& image, const std::string& tail) {
    if (!load(image, tail)) return result_;
    {
      // The inner block ends the watchdog's life before the results are collected, while the CPU
      // and the time flag it refers to still exist.
      Watchdog watchdog(cpu_, settings_.time_limit_us, time_up_);
      while (!finished_) run_to_next_stop();
    }
    return outcome();
  }

  // One run of the core and the service of what it stopped at; the stops
  // the caller asked for (the budget, request_stop()) are left to it.
  cpu8086::StopInfo advance(uint64_t budget) {
    // Neither the instruction limit nor progress reports apply here; the caller's budget alone
    // bounds the stretch.
    cpu8086::StopInfo stop = cpu_.run(budget);
    serve(stop);
    return stop;
  }

  RunResult outcome() {
    // Buffered output has to be out before the caller reports the result. Calling this again is
    // fine: the figures are read afresh.
    handles_.flush_output();
    result_.instructions = cpu_.instructions();
    result_.translations = cpu_.translations();
    result_.disk_full = handles_.disk_full();
    if (settings_.profile) result_.profile = profile_counts();
    return result_;
  }

  std::map<uint32_t, uint64_t> profile_counts() {
    std::map<uint32_t, uint64_t> counts;
    // Adds up, so that several entries for one address merge into one count.
    for (const cpu8086::ProfileCount& count : cpu_.profile()) counts[count.address] += count.count;
    return counts;
  }

  void finish(RunResult::Kind kind, const std::string& message) {
    // Does not interrupt the core; the loop in run() sees the flag after the current stop has been
    // served.
    finished_ = true;
    result_.kind = kind;
    result_.message = message;
  }

  bool finished() const { return finished_; }
  cpu8086::Cpu& cpu() { return cpu_; }
  HandleTable& handles() { return handles_; }

 private:
  // Runs the core for the shorter of two distances, to the instruction limit or to the next
  // progress report, then serves the stop. With a limit of 1000 and 990 done, the budget is at
  // most 10.
  void run_to_next_stop() {
    uint64_t budget = NO_BUDGET;
    if (settings_.instruction_limit != 0) {
      uint64_t done = cpu_.instructions();
      if (done >= settings_.instruction_limit) return finish_at_instruction_limit();
      budget = settings_.instruction_limit - done;
    }
    bool reports = settings_.progress_every != 0 && settings_.progress;
    // The inner minimum keeps the unsigned subtraction from going below zero if the count has
    // already passed the mark; the difference is then 0.
    if (reports) budget = std::min(budget, next_progress_ - std::min(next_progress_, cpu_.instructions()));
    cpu8086::StopInfo stop = cpu_.run(budget);
    // In this loop a requested stop means the time limit; advance() hands the same stop to its
    // caller instead.
    if (stop.reason == cpu8086::Stop::REQUESTED) return finish_at_time_limit();
    serve(stop);
    if (reports && !finished_ && cpu_.instructions() >= next_progress_) {
      // Puts the program's own output ahead of the report.
      handles_.flush_output();
      settings_.progress(cpu_.instructions());
      // Counted from the present count, not from the missed mark: a report every 5000 that comes
      // at 5003 is followed by one due at 10003.
      next_progress_ = cpu_.instructions() + settings_.progress_every;
    }
  }

  void serve(const cpu8086::StopInfo& stop) {
    switch (stop.reason) {
      case cpu8086::Stop::HALT: return halted(stop);
      case cpu8086::Stop::PORT_IO: return port_io(stop);
      case cpu8086::Stop::INTERRUPT: return interrupt(stop);
      case cpu8086::Stop::STACK_WRAP: return stack_wrapped(stop);
      default: return;  // the budget (the limit is looked at above), a stop asked for;
                        // dosrun sets no breakpoint
    }
  }

  // An interrupt the program points elsewhere enters its handler; one that
  // still points at dosrun's stub, or that comes from the stub itself (the
  // program's handler chained to it), is dosrun's to serve.
  void interrupt(const cpu8086::StopInfo& stop) {
    uint8_t vector = stop.vector;
    bool from_stub = stop.at_cs == STUB_SEGMENT && stop.at_ip == stub_offset(vector);
    // The table lies in guest memory, so the program can redirect a vector with plain stores; it
    // is read afresh at each interrupt.
    if (!from_stub && vector_in_table(vector) != initial_vector(vector)) {
      // Entering pushes the flags and return address; a refusal means that the stack has no room
      // for them.
      if (!cpu_.enter_interrupt(vector)) stack_wrapped(stop);
      return;
    }
    // Written only for a message: a program calls DOS for every character it prints.
    auto where = [&] { return address_text(stop.at_cs, stop.at_ip); };
    // Interrupt 20h is the old DOS way to end a program and carries no exit code, hence 0.
    if (vector == 0x20) return finish_exited(0);
    if (vector != 0x21) return finish_stopped(interrupt_name(vector) + " at " + where());
    // The services work on this copy, which has to be written back before the outcome is looked
    // at: the program needs its results in AX and the carry flag when it goes on.
    cpu8086::Registers registers = cpu_.registers();
    GuestCpu guest(cpu_, registers);
    ServiceOutcome outcome = services_.call(guest);
    cpu_.set_registers(registers);
    switch (outcome.kind) {
      case ServiceOutcome::Kind::CONTINUE:
        if (time_up_.reached()) finish_at_time_limit();  // the call may have given up waiting
        return;
      case ServiceOutcome::Kind::EXIT: return finish_exited(outcome.exit_code);
      case ServiceOutcome::Kind::STOP: return finish_stopped(outcome.message + " at " + where());
    }
  }

  uint32_t vector_in_table(uint8_t vector) const {
    uint8_t bytes[4];
    cpu_.load(4u * vector, bytes, sizeof bytes);
    // Little-endian, offset in the low half and segment in the high half: bytes 34 12 00 F0 give
    // F0001234h, that is F000:1234. The entry for 21h starts at address 84h. The last byte is cast
    // first because shifting a promoted int by 24 could reach its sign bit.
    return static_cast<uint32_t>(bytes[0]) | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  }

  void halted(const cpu8086::StopInfo& stop) {
    std::string where = address_text(stop.at_cs, stop.at_ip);
    std::string region = region_outside_program(cpu8086::linear(stop.at_cs, stop.at_ip));
    // An empty region means that the HLT lies in the program itself; otherwise execution has
    // strayed outside it, and the message names where.
    if (region.empty()) return finish_stopped("HLT at " + where);
    finish_stopped("the program ran into " + region + ", which holds no code, at " + where);
  }

  // The 8086 would wrap SP around its segment; a program that gets there
  // has run away (endless recursion, say) and overwrites its own stack.
  void stack_wrapped(const cpu8086::StopInfo& stop) {
    finish_stopped("the stack wrapped around its segment (SS = " + hex(cpu_.registers().ss, 4) + "h): " +
                   pushing_instruction(cpu_, stop.at_cs, stop.at_ip) + " at " + address_text(stop.at_cs, stop.at_ip));
  }

  void port_io(const cpu8086::StopInfo& stop) {
    finish_stopped("port I/O is not supported: " + port_instruction(cpu_, stop.at_cs, stop.at_ip) + " at " +
                   address_text(stop.at_cs, stop.at_ip));
  }

  std::string current_address() const {
    // The place where the core will go on, unlike the at_cs:at_ip of a stop, which names the
    // instruction that caused it.
    cpu8086::Registers r = cpu_.registers();
    return address_text(r.cs, r.ip);
  }

  void finish_at_instruction_limit() {
    finish(RunResult::Kind::LIMIT_REACHED, "instruction limit of " + std::to_string(settings_.instruction_limit) +
                                               " reached at " + current_address() + " (raise it with --limit N)");
  }

  void finish_at_time_limit() {
    finish(RunResult::Kind::TIME_OUT, "time limit of " + seconds_text(settings_.time_limit_us) + " s reached at " +
                                          current_address() + " (raise it with --time-limit S, 0 for none)");
  }

  void finish_exited(int code) {
    finish(RunResult::Kind::EXITED, "");
    result_.exit_code = code;
  }

  void finish_stopped(const std::string& message) { finish(RunResult::Kind::STOPPED, message); }

  // The order of the members matters: handles_ keeps references to root_, quota_ and time_up_, and
  // services_ one to handles_. Destruction runs in reverse, so the handles close their files while
  // what they refer to still exists.
  MachineSettings settings_;
  cpu8086::Cpu cpu_;
  TimeUp time_up_;
  SandboxRoot root_;
  DiskQuota quota_;
  HandleTable handles_;
  DosServices services_;
  bool finished_ = false;
  // Reads settings_, which must therefore be declared above it.
  uint64_t next_progress_ = settings_.progress_every;  // the count of the next progress report
  RunResult result_;
};

}  // namespace

// Keeps Machine, a type local to this source, out of the header; DosMachine holds a pointer to
// this wrapper alone.
struct DosMachine::Parts {
  explicit Parts(const MachineSettings& settings) : machine(settings) {}
  Machine machine;
};

DosMachine::DosMachine(const MachineSettings& settings) : parts_(std::make_unique<Parts>(settings)) {}
// Defined here because destroying the unique_ptr needs the complete type of Parts.
DosMachine::~DosMachine() = default;

bool DosMachine::load(const std::vector<uint8_t>& image, const std::string& tail) {
  return parts_->machine.load(image, tail);
}

void DosMachine::set_streams(StandardStreams* streams) { parts_->machine.handles().set_streams(streams); }
cpu8086::StopInfo DosMachine::advance(uint64_t budget) { return parts_->machine.advance(budget); }
bool DosMachine::finished() const { return parts_->machine.finished(); }
// Goes through outcome(), so asking for the result also flushes the pending output.
RunResult DosMachine::result() { return parts_->machine.outcome(); }
cpu8086::Cpu& DosMachine::cpu() { return parts_->machine.cpu(); }
std::map<uint32_t, uint64_t> DosMachine::profile_counts() { return parts_->machine.profile_counts(); }
void DosMachine::flush_output() { parts_->machine.handles().flush_output(); }

RunResult run_com_program(const std::vector<uint8_t>& image, const std::string& tail,
                          const MachineSettings& settings) {
  auto machine = std::make_unique<Machine>(settings);
  return machine->run(image, tail);
}

int run_status(const RunResult& result) {
  switch (result.kind) {
    // The program's own exit code passes through unchanged; the other kinds map to fixed statuses.
    case RunResult::Kind::EXITED: return result.exit_code;
    case RunResult::Kind::LIMIT_REACHED:
    case RunResult::Kind::TIME_OUT: return STATUS_LIMIT;
    case RunResult::Kind::STOPPED: return STATUS_STOPPED;
    case RunResult::Kind::NOT_STARTED: return STATUS_NOT_STARTED;
  }
  return STATUS_STOPPED;
}
