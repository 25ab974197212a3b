#include "dosrun/machine.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <memory>

#include "dosrun/dos_services.h"
#include "dosrun/guest_cpu.h"
#include "dosrun/handles.h"
#include "dosrun/program_segment.h"
#include "dosrun/watchdog.h"

namespace {

constexpr uint16_t INITIAL_SP = 0xFFFE;
constexpr uint16_t COM_OFFSET = 0x100;
constexpr uint64_t NEVER_REACHED = ~0ull;  // "until" address no code lies at

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string interrupt_name(uint32_t number) {
  std::string name = "interrupt " + hex(number, 2) + "h";
  switch (number) {
    case 0x00: return name + " (divide error)";
    case 0x01: return name + " (single step)";
    case 0x03: return name + " (breakpoint)";
    case 0x04: return name + " (overflow)";
    default: return name;
  }
}

// What the hooks learned about one translated block: its size in bytes and
// its number of instructions (0: not known yet).
struct BlockInfo {
  uint32_t size = 0;
  uint32_t instructions = 0;
};

class Machine {
 public:
  explicit Machine(const MachineSettings& settings) : settings_(settings), services_(handles_) {}
  ~Machine() {
    if (uc_) uc_close(uc_);
  }

  RunResult run(const std::vector<uint8_t>& image, const std::string& tail) {
    if (!start_engine() || !load(image, tail)) return stopped("cannot set up the emulator");
    if (!install_hooks()) return stopped("cannot install the emulator's hooks");
    uint32_t entry = GuestCpu::linear(PSP_SEGMENT, COM_OFFSET);
    uc_err err = UC_ERR_OK;
    bool timed_out = false;
    {
      Watchdog watchdog(uc_, settings_.time_limit_us);
      err = uc_emu_start(uc_, entry, NEVER_REACHED, 0, 0);
      timed_out = watchdog.fired();
    }
    handles_.flush_output();
    result_.instructions = executed_;
    if (finished_) return result_;
    if (err != UC_ERR_OK) return stopped(std::string("CPU fault: ") + uc_strerror(err) + " at " + location());
    if (timed_out) {
      result_.kind = RunResult::Kind::TIME_OUT;
      result_.message = "time limit reached at " + location();
      return result_;
    }
    return stopped("the CPU stopped (hlt?) at " + location());
  }

 private:
  bool start_engine() {
    if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc_) != UC_ERR_OK) {
      uc_ = nullptr;
      return false;
    }
    return uc_mem_map(uc_, 0, GuestCpu::MEMORY_SIZE, UC_PROT_ALL) == UC_ERR_OK;
  }

  bool load(const std::vector<uint8_t>& image, const std::string& tail) {
    GuestCpu cpu(uc_);
    auto psp = build_program_segment(PSP_SEGMENT, MEMORY_END_SEGMENT, tail);
    const uint8_t zero_word[2] = {0, 0};
    if (!cpu.write(GuestCpu::linear(PSP_SEGMENT, 0), psp.data(), psp.size()) ||
        !cpu.write(GuestCpu::linear(PSP_SEGMENT, COM_OFFSET), image.data(), image.size()) ||
        !cpu.write(GuestCpu::linear(PSP_SEGMENT, INITIAL_SP), zero_word, sizeof zero_word))
      return false;
    for (int reg : {UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CX, UC_X86_REG_DX, UC_X86_REG_SI,
                    UC_X86_REG_DI, UC_X86_REG_BP})
      cpu.set(reg, 0);
    for (int reg : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) cpu.set(reg, PSP_SEGMENT);
    cpu.set(UC_X86_REG_SP, INITIAL_SP);
    return true;
  }

  bool install_hooks() {
    uc_hook hook;
    if (uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&Machine::on_interrupt), this, 1, 0) !=
        UC_ERR_OK)
      return false;
    if (!settings_.count_instructions && settings_.instruction_limit == 0) return true;
    blocks_.resize(GuestCpu::MEMORY_SIZE);
    return uc_hook_add(uc_, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&Machine::on_block), this, 1, 0) ==
           UC_ERR_OK;
  }

  static void on_interrupt(uc_engine*, uint32_t number, void* user) {
    static_cast<Machine*>(user)->serve_interrupt(number);
  }

  static void on_block(uc_engine*, uint64_t address, uint32_t size, void* user) {
    static_cast<Machine*>(user)->count_block(address, size);
  }

  void serve_interrupt(uint32_t number) {
    GuestCpu cpu(uc_);
    if (number == 0x20) return finish_exited(0);
    if (number != 0x21) return finish_stopped("unsupported " + interrupt_name(number) + " at " + location());
    ServiceOutcome outcome = services_.call(cpu);
    switch (outcome.kind) {
      case ServiceOutcome::Kind::CONTINUE: return;
      case ServiceOutcome::Kind::EXIT: return finish_exited(outcome.exit_code);
      case ServiceOutcome::Kind::STOP: return finish_stopped(outcome.message + " at " + location());
    }
  }

  void count_block(uint64_t address, uint32_t size) {
    if (address >= blocks_.size()) return;
    BlockInfo& block = blocks_[address];
    if (block.instructions == 0 || block.size != size) {
      uc_tb tb;
      block.size = size;
      block.instructions = uc_ctl_request_cache(uc_, address, &tb) == UC_ERR_OK ? tb.icount : 1;
    }
    executed_ += block.instructions;
    if (settings_.instruction_limit != 0 && executed_ > settings_.instruction_limit && !finished_) {
      finished_ = true;
      result_.kind = RunResult::Kind::LIMIT_REACHED;
      result_.message = "instruction limit of " + std::to_string(settings_.instruction_limit) + " reached at " +
                        location();
      uc_emu_stop(uc_);
    }
  }

  void finish_exited(int code) {
    finished_ = true;
    result_.kind = RunResult::Kind::EXITED;
    result_.exit_code = code;
    uc_emu_stop(uc_);
  }

  void finish_stopped(const std::string& message) {
    finished_ = true;
    result_.kind = RunResult::Kind::STOPPED;
    result_.message = message;
    uc_emu_stop(uc_);
  }

  RunResult stopped(const std::string& message) {
    result_.kind = RunResult::Kind::STOPPED;
    result_.message = message;
    result_.instructions = executed_;
    return result_;
  }

  // Where the CPU stands: after an int instruction the next instruction, at
  // a fault the faulting one.
  std::string location() const {
    GuestCpu cpu(uc_);
    return hex(cpu.get(UC_X86_REG_CS), 4) + ":" + hex(cpu.get(UC_X86_REG_IP), 4);
  }

  MachineSettings settings_;
  uc_engine* uc_ = nullptr;
  HandleTable handles_;
  DosServices services_;
  std::vector<BlockInfo> blocks_;  // by linear address, only when counting
  uint64_t executed_ = 0;
  bool finished_ = false;
  RunResult result_;
};

}  // namespace

RunResult run_com_program(const std::vector<uint8_t>& image, const std::string& tail,
                          const MachineSettings& settings) {
  auto machine = std::make_unique<Machine>(settings);
  return machine->run(image, tail);
}
