// An 8086 CPU: registers, 1 MB of memory wrapping at 0xFFFFF, and the
// execution of every instruction with the 8086's own behaviour.
//
// The CPU knows nothing of DOS. A host (dosrun, the hardware-capture check)
// loads memory and registers, then calls run() or step(). Execution stops and
// returns to the host when the budget is spent, at HLT, at port I/O without
// port hooks, at an interrupt the host asked to intercept, at a push that
// would wrap SP when the host asked for that stop, at a breakpoint, after a
// store into a watched byte, or when another thread calls request_stop(). After a stop the host may read and
// change the state (serve the interrupt, say) and call run() again.
//
// Contract for the host:
//  - Memory changed from outside goes through store() (or is followed by
//    invalidate()), so that no stale decoded code survives it.
//  - instructions() counts every instruction executed; a string instruction
//    with a REP prefix counts as one, however often it repeats (step() runs
//    it whole, as the hardware captures do). Keeping the count costs no
//    check per instruction.
//  - run(budget) executes at most `budget` instructions, exactly: a run that
//    stops with Stop::BUDGET has executed precisely `budget` of them.
//  - There are no external interrupts, and TF is kept in FLAGS but raises no
//    single-step interrupt.
//  - Port hooks run in the middle of a run: they must not call the Cpu.
//  - Only request_stop() may be called while another thread runs the Cpu.
//  - Breakpoints and the profile cost nothing while none is set and the
//    profile is off: they change how code is cut into blocks, not the path
//    of an instruction.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace cpu8086 {

constexpr uint32_t MEMORY_SIZE = 0x100000;
constexpr uint32_t ADDRESS_MASK = MEMORY_SIZE - 1;

inline uint32_t linear(uint16_t segment, uint16_t offset) {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & ADDRESS_MASK;
}

// Whether the core takes `byte` as a prefix of the instruction after it
// (the segment overrides, LOCK and F1h, which the 8086 takes as LOCK too,
// REPNE and REP), as its opcode table says.
bool is_prefix(uint8_t byte);

// The programmer's view of the registers; `flags` as the 8086 pushes it
// (bits 12-15 set, bit 1 set, bits 3 and 5 clear).
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t sp = 0, bp = 0, si = 0, di = 0;
  uint16_t cs = 0, ds = 0, es = 0, ss = 0;
  uint16_t ip = 0, flags = 0xF002;
};

// Flag bits of Registers::flags.
enum Flag : uint16_t {
  CARRY = 0x0001,
  PARITY = 0x0004,
  AUXILIARY = 0x0010,
  ZERO = 0x0040,
  SIGN = 0x0080,
  TRAP = 0x0100,
  INTERRUPT_ENABLE = 0x0200,
  DIRECTION = 0x0400,
  OVERFLOW = 0x0800,
};

enum class Stop {
  BUDGET,     // the instruction budget is spent
  HALT,       // HLT: ip is past it
  PORT_IO,    // IN/OUT with no port hooks: the instruction did not execute, ip is at it
  INTERRUPT,  // an intercepted interrupt: nothing pushed, ip is past the instruction
              // (for the divide error: past the dividing instruction)
  REQUESTED,  // request_stop() from another thread
  STACK_WRAP, // a push (PUSH, PUSHF, CALL, interrupt entry) would take SP below 0,
              // with stop_on_stack_wrap() on: nothing pushed, ip is at the instruction
  BREAKPOINT, // the next instruction begins at a breakpoint: ip is at it, nothing of
              // it executed (see set_breakpoint)
  WATCH,      // an instruction stored into a watched byte: it has executed, ip and
              // at_cs:at_ip are at the instruction after it (see set_watch)
};

struct StopInfo {
  Stop reason = Stop::BUDGET;
  uint8_t vector = 0;         // INTERRUPT: the interrupt's number
  uint16_t at_cs = 0;         // all but BUDGET and REQUESTED: where the instruction
  uint16_t at_ip = 0;         // that stopped the run begins (its first prefix)
};

// How many times the instruction beginning at a linear address ran.
struct ProfileCount {
  uint32_t address = 0;
  uint64_t count = 0;
};

// Port I/O for hosts that serve it (the hardware-capture check answers every
// read with 0xFF). Without hooks, IN and OUT stop the run with Stop::PORT_IO.
class PortHooks {
 public:
  virtual ~PortHooks() = default;
  virtual uint8_t read_port(uint16_t port) = 0;
  virtual void write_port(uint16_t port, uint8_t value) = 0;
};

class Cpu {
 public:
  Cpu();
  ~Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  // The state of a new Cpu: registers as Registers{}, memory zero, no
  // decoded code, no count, nothing intercepted, no port hooks, no stop
  // asked for, no breakpoint or watch, the profile off. Cheaper than a new Cpu
  // (which allocates some 5 MB).
  void reset();

  Registers registers() const;
  void set_registers(const Registers& registers);

  // Memory as the host sees it, addresses wrapping at 1 MB.
  uint8_t peek(uint32_t address) const;
  void load(uint32_t address, void* buffer, size_t size) const;
  void store(uint32_t address, const void* buffer, size_t size);
  void invalidate(uint32_t address, size_t size);
  const uint8_t* memory() const;  // MEMORY_SIZE bytes, read only

  // Interrupts the host serves itself: INT n (and INT3, INTO, the divide
  // error) with an intercepted vector stop the run with Stop::INTERRUPT
  // instead of going through the vector table.
  void intercept(uint8_t vector, bool on = true);
  // The hardware's interrupt entry: push FLAGS, CS, IP; clear IF and TF;
  // CS:IP from the vector table. For a host that lets an intercepted
  // interrupt proceed after all. Returns false, having changed nothing,
  // when stop_on_stack_wrap() is on and the pushes would wrap SP.
  bool enter_interrupt(uint8_t vector);

  // The 8086 wraps SP around its segment without notice. With this on, a
  // push that would take SP below 0 (from 0000h or 0001h to FFFEh or FFFFh)
  // stops the run with Stop::STACK_WRAP instead. Off by default. Pops that
  // take SP past FFFEh upward are not a wrap.
  void stop_on_stack_wrap(bool on = true);

  void set_port_hooks(PortHooks* hooks);

  StopInfo run(uint64_t budget);
  StopInfo step() { return run(1); }
  // Thread-safe; the run stops within at most 4,096 blocks of decoded code
  // (MAX_CHAIN in state.h; a block ends at a jump, call or return, or after
  // 64 instructions), well under a millisecond, so a
  // program in an endless loop stops too; ip is where the run stopped.
  // A request made while no run is going stops the next run at once, with
  // nothing executed.
  void request_stop();

  uint64_t instructions() const;

  // Host code for hot blocks (where the core is built with its recompiler):
  // a block is translated after `entries` entries (0: every block at once,
  // and the head of a block the budget cuts short too; NEVER_TRANSLATE:
  // never). Translated code runs, counts and stops exactly as interpreted
  // code does. The setting starts from the environment variable
  // CPU8086_TRANSLATE_AFTER and is kept by reset(). Without a recompiler it
  // changes nothing.
  static constexpr uint32_t NEVER_TRANSLATE = UINT32_MAX;
  void translate_after(uint32_t entries);
  uint32_t translation_threshold() const;
  // Whether this core has the recompiler, and how many blocks it has
  // translated since the Cpu was made.
  static bool recompiles();
  uint64_t translations() const;
  // Host code kept at most (16 MB unless set); when it is full, all of it is
  // dropped and blocks are translated afresh. Kept by reset().
  void limit_translated_code(size_t bytes);

  // Breakpoints, by linear address. A run stops with Stop::BREAKPOINT before
  // the instruction that begins at a breakpoint's address (ip at it, nothing
  // of it executed, at_cs:at_ip its address), except at the instruction the
  // run begins with, so that run() or step() after such a stop goes on past
  // it. A run whose budget is spent with ip at a breakpoint, having executed
  // something, stops with BREAKPOINT rather than BUDGET (the budget spent
  // exactly all the same), so that running in slices misses none. An address
  // inside an instruction, not where one begins, never stops a run. Setting
  // or clearing one drops the decoded code that covers the address; code is
  // then decoded to stop before it. Costs nothing where none is set; a block
  // that begins at a breakpoint costs one op more per entry.
  void set_breakpoint(uint32_t linear, bool on = true);
  void clear_breakpoints();

  // Data watches, by linear address: a run stops with Stop::WATCH after an
  // instruction that stores into any of the `size` bytes from `linear`
  // (whether or not the value changes: the host compares if it cares), the
  // instruction executed whole (a repeated string instruction too), ip past
  // it. Stores by the host (store()) do not stop anything. Costs nothing
  // while none is set: a watched byte takes the store path of a byte that
  // code was decoded from.
  void set_watch(uint32_t linear, uint32_t size, bool on = true);
  void clear_watches();

  // The execution profile. While it is on, the core counts how many times
  // the instruction at each linear address runs, exactly, by block: one
  // count per entry into a block of decoded code, conditional jumps ending
  // their blocks, and a correction when a block is left before its end (a
  // store into its code, an interrupt, a stop, the budget). A repeated string
  // instruction counts once, as in instructions(). Turning it on starts the
  // counts at zero; turning it on or off drops all decoded code.
  void set_profiling(bool on = true);
  // Every linear address whose instruction ran since the profile was turned
  // on, in order of address, with its count; the counts add up to the
  // instructions executed since then. Empty while the profile is off.
  std::vector<ProfileCount> profile();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace cpu8086
