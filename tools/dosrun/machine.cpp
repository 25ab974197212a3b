#include "dosrun/machine.h"

#include <cstdio>
#include <memory>

#include "cpu8086/cpu.h"
#include "dosrun/dos_services.h"
#include "dosrun/guest_cpu.h"
#include "dosrun/handles.h"
#include "dosrun/memory_map.h"
#include "dosrun/watchdog.h"

namespace {

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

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
  std::snprintf(text, sizeof text, "%g", static_cast<double>(microseconds) / 1e6);
  return text;
}

bool is_prefix(uint8_t byte) {
  switch (byte) {
    case 0x26: case 0x2E: case 0x36: case 0x3E: case 0xF0: case 0xF2: case 0xF3: return true;
    default: return false;
  }
}

// The IN or OUT instruction whose first byte is `opcode`, with its port
// byte `port` where the instruction holds one.
std::string port_instruction(uint8_t opcode, uint8_t port) {
  std::string fixed = hex(port, 2) + "h";
  switch (opcode) {
    case 0xE4: return "in al, " + fixed;
    case 0xE5: return "in ax, " + fixed;
    case 0xE6: return "out " + fixed + ", al";
    case 0xE7: return "out " + fixed + ", ax";
    case 0xEC: return "in al, dx";
    case 0xED: return "in ax, dx";
    case 0xEE: return "out dx, al";
    case 0xEF: return "out dx, ax";
    default: return "port I/O";
  }
}

}  // namespace

std::string address_text(uint16_t segment, uint16_t offset) { return hex(segment, 4) + ":" + hex(offset, 4); }

// The machine's state: the core, the program's handles and DOS's services,
// and the outcome once the run is over.
struct DosMachine::Parts {
  Parts() : services(handles) {}

  cpu8086::StopInfo advance(uint64_t budget) {
    cpu8086::StopInfo stop = cpu.run(budget);
    switch (stop.reason) {
      case cpu8086::Stop::HALT: halted(stop); break;
      case cpu8086::Stop::PORT_IO: port_io(stop); break;
      case cpu8086::Stop::INTERRUPT: interrupt(stop); break;
      case cpu8086::Stop::STACK_WRAP: stack_wrapped(stop); break;
      default: break;  // the caller's own stops
    }
    return stop;
  }

  // An interrupt the program points elsewhere enters its handler; one that
  // still points at dosrun's stub, or that comes from the stub itself (the
  // program's handler chained to it), is dosrun's to serve.
  void interrupt(const cpu8086::StopInfo& stop) {
    uint8_t vector = stop.vector;
    bool from_stub = stop.at_cs == STUB_SEGMENT && stop.at_ip == stub_offset(vector);
    if (!from_stub && vector_in_table(vector) != initial_vector(vector)) {
      if (!cpu.enter_interrupt(vector)) stack_wrapped(stop);
      return;
    }
    std::string where = address_text(stop.at_cs, stop.at_ip);
    if (vector == 0x20) return finish_exited(0);
    if (vector != 0x21) return finish_stopped(interrupt_name(vector) + " at " + where);
    cpu8086::Registers registers = cpu.registers();
    GuestCpu guest(cpu, registers);
    ServiceOutcome outcome = services.call(guest);
    cpu.set_registers(registers);
    switch (outcome.kind) {
      case ServiceOutcome::Kind::CONTINUE: return;
      case ServiceOutcome::Kind::EXIT: return finish_exited(outcome.exit_code);
      case ServiceOutcome::Kind::STOP: return finish_stopped(outcome.message + " at " + where);
    }
  }

  uint32_t vector_in_table(uint8_t vector) const {
    uint8_t bytes[4];
    cpu.load(4u * vector, bytes, sizeof bytes);
    return static_cast<uint32_t>(bytes[0]) | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  }

  void halted(const cpu8086::StopInfo& stop) {
    std::string where = address_text(stop.at_cs, stop.at_ip);
    std::string region = region_outside_program(cpu8086::linear(stop.at_cs, stop.at_ip));
    if (region.empty()) return finish_stopped("HLT at " + where);
    finish_stopped("the program ran into " + region + ", which holds no code, at " + where);
  }

  // The 8086 would wrap SP around its segment; a program that gets there
  // has run away (endless recursion, say) and overwrites its own stack.
  void stack_wrapped(const cpu8086::StopInfo& stop) {
    finish_stopped("the stack wrapped around its segment (SS = " + hex(cpu.registers().ss, 4) + "h) at " +
                   address_text(stop.at_cs, stop.at_ip));
  }

  void port_io(const cpu8086::StopInfo& stop) {
    uint16_t ip = stop.at_ip;
    while (is_prefix(cpu.peek(cpu8086::linear(stop.at_cs, ip)))) ++ip;
    uint8_t opcode = cpu.peek(cpu8086::linear(stop.at_cs, ip));
    uint8_t port = cpu.peek(cpu8086::linear(stop.at_cs, static_cast<uint16_t>(ip + 1)));
    finish_stopped("port I/O is not supported: " + port_instruction(opcode, port) + " at " +
                   address_text(stop.at_cs, stop.at_ip));
  }

  void finish_exited(int code) {
    finish(RunResult::Kind::EXITED, "");
    result.exit_code = code;
  }

  void finish_stopped(const std::string& message) { finish(RunResult::Kind::STOPPED, message); }

  void finish(RunResult::Kind kind, const std::string& message) {
    finished = true;
    result.kind = kind;
    result.message = message;
  }

  cpu8086::Cpu cpu;
  HandleTable handles;
  DosServices services;
  bool finished = false;
  RunResult result;
};

DosMachine::DosMachine() : parts_(std::make_unique<Parts>()) {}
DosMachine::~DosMachine() = default;

bool DosMachine::load(const std::vector<uint8_t>& image, const std::string& tail) {
  if (image.size() > MAX_COM_SIZE) {
    parts_->finish_stopped("the program is larger than a .COM program can be (at most " +
                           std::to_string(MAX_COM_SIZE) + " bytes)");
    return false;
  }
  lay_out_memory(parts_->cpu, image, tail);
  for (unsigned vector = 0; vector < 256; ++vector) parts_->cpu.intercept(static_cast<uint8_t>(vector));
  parts_->cpu.stop_on_stack_wrap();
  return true;
}

void DosMachine::set_streams(StandardStreams* streams) { parts_->handles.set_streams(streams); }
cpu8086::StopInfo DosMachine::advance(uint64_t budget) { return parts_->advance(budget); }
bool DosMachine::finished() const { return parts_->finished; }
void DosMachine::finish(RunResult::Kind kind, const std::string& message) { parts_->finish(kind, message); }
cpu8086::Cpu& DosMachine::cpu() { return parts_->cpu; }
void DosMachine::flush_output() { parts_->handles.flush_output(); }

RunResult DosMachine::result() const {
  RunResult result = parts_->result;
  result.instructions = parts_->cpu.instructions();
  return result;
}

namespace {

constexpr uint64_t NO_BUDGET = ~0ull;

// A whole run to the program's end or a limit.
class LimitedRun {
 public:
  LimitedRun(DosMachine& machine, const MachineSettings& settings) : machine_(machine), settings_(settings) {}

  void run_to_end() {
    Watchdog watchdog(machine_.cpu(), settings_.time_limit_us);
    while (!machine_.finished()) run_to_next_stop();
  }

 private:
  void run_to_next_stop() {
    uint64_t budget = NO_BUDGET;
    if (settings_.instruction_limit != 0) {
      uint64_t done = machine_.cpu().instructions();
      if (done >= settings_.instruction_limit) return finish_at_instruction_limit();
      budget = settings_.instruction_limit - done;
    }
    cpu8086::StopInfo stop = machine_.advance(budget);
    if (stop.reason == cpu8086::Stop::REQUESTED) finish_at_time_limit();
  }

  std::string current_address() const {
    cpu8086::Registers r = machine_.cpu().registers();
    return address_text(r.cs, r.ip);
  }

  void finish_at_instruction_limit() {
    machine_.finish(RunResult::Kind::LIMIT_REACHED, "instruction limit of " +
                                                        std::to_string(settings_.instruction_limit) + " reached at " +
                                                        current_address() + " (raise it with --limit N)");
  }

  void finish_at_time_limit() {
    machine_.finish(RunResult::Kind::TIME_OUT, "time limit of " + seconds_text(settings_.time_limit_us) +
                                                   " s reached at " + current_address() +
                                                   " (raise it with --time-limit S, 0 for none)");
  }

  DosMachine& machine_;
  MachineSettings settings_;
};

}  // namespace

RunResult run_com_program(const std::vector<uint8_t>& image, const std::string& tail,
                          const MachineSettings& settings) {
  DosMachine machine;
  if (machine.load(image, tail)) LimitedRun(machine, settings).run_to_end();
  machine.flush_output();
  return machine.result();
}

int run_status(const RunResult& result) {
  switch (result.kind) {
    case RunResult::Kind::EXITED: return result.exit_code;
    case RunResult::Kind::LIMIT_REACHED:
    case RunResult::Kind::TIME_OUT: return STATUS_LIMIT;
    case RunResult::Kind::STOPPED: return STATUS_STOPPED;
  }
  return STATUS_STOPPED;
}
