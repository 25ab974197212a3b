// The recompiler of the WebAssembly build (see recompiler.h): a hot block,
// with the blocks its fixed exits lead to (its region, see Member), becomes
// a WebAssembly function `(param i32 state) (param i32 budget) (result i32)`
// of a module of its own, compiled and instantiated by the engine
// (wasm_jit_install below) with the engine's memory and the functions it
// calls (handlers and helpers, imported from the engine's function table),
// and reached through a table entry as a C++ function pointer. The modules
// do not import the table itself: the engine would then update each of them
// on every change of the table.
//
// Translated code keeps the 8086's state where the interpreter keeps it (in
// State, whose address is fixed for the recompiler's life, State holding
// it), but for the registers, which live in locals while the function runs
// and are in State whenever a handler runs and when the function returns.
// So any op can be handed to its handler at any point: an imported function,
// called on a copy of the op made to run alone. The switched core's handler
// returns the op after its own when the block goes on; anything else means
// it left the block (a jump taken, a store into code, a stop), and the
// function returns. While a block runs, ip holds the ip of its first
// instruction, as in the interpreter; on leaving, ip is where execution goes
// on, and the function returns the instructions it executed.
//
// The inlined ops and their guards are the x86-64 recompiler's: moves, the
// stack, the ALU, INC/DEC, shifts by 1, near jumps, calls and returns, each
// with its slow path through the handler for a store into decoded code or a
// watched byte, a word across the end of a segment or of memory, a push that
// would wrap SP. The operands and result of the last flag-writing op stay in
// locals, and a conditional jump reading them tests them there.
//
// run() goes from function to function itself while the next block is
// translated, the budget covers it whole, and no stop is due.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <vector>

#include "cpu8086/decoder.h"
#include "cpu8086/recompiler.h"
#include "cpu8086/state.h"
#include "cpu8086/translation_rules.h"
#include "cpu8086/wasm_module.h"

// Compiles and instantiates the module of `size` bytes at `bytes`, its
// imports h0 ... the function table's entries `imports` (`import_count` of
// them); its exports f0 ... f<count-1> go into free entries of the table,
// whose indices are written to `indices`. Returns 0 when the engine refuses
// the module.
EM_JS(int, wasm_jit_install, (const uint8_t* bytes, int size, const int* imports, int import_count, int count,
                              int* indices), {
  var instance;
  try {
    var module = new WebAssembly.Module(HEAPU8.subarray(bytes, bytes + size));
    var env = {m : wasmMemory};
    for (var j = 0; j < import_count; j++) env["h" + j] = wasmTable.get(HEAP32[(imports >> 2) + j]);
    instance = new WebAssembly.Instance(module, {e : env});
  } catch (e) {
    return 0;
  }
  if (!Module.jitFreeEntries) Module.jitFreeEntries = [];
  var free = Module.jitFreeEntries;
  for (var i = 0; i < count; i++) {
    if (!free.length) {  // the table grows by many entries at a time: each growth copies it
      var first = wasmTable.grow(1024);
      for (var k = first + 1023; k >= first; k--) free.push(k);
    }
    var index = free.pop();
    wasmTable.set(index, instance.exports["f" + i]);
    HEAP32[(indices >> 2) + i] = index;
  }
  return 1;
});

// The table entry `index` is free again.
EM_JS(void, wasm_jit_release, (int index), {
  wasmTable.set(index, null);
  Module.jitFreeEntries.push(index);
});

namespace cpu8086 {

namespace {

using namespace translation;

// The function types of the modules.
enum TypeIndex : uint32_t { BLOCK_TYPE, HANDLER_TYPE, HELPER_TYPE };
const std::vector<wasm::FunctionType> TYPES = {{2, true}, {2, true}, {1, false}};

// The locals of a block's function after its parameters (the State, the budget).
enum Local : uint32_t {
  OFF = 2,  // the offset of the memory operand
  LIN,      // its linear address
  X,        // scratch
  FA, FB, FRES,  // the last flag-writing op's operands and result
  R0,            // R0 + n: the word register n while the block runs
  S0 = R0 + 8,   // S0 + n: the segment register n
  IP = S0 + 4,   // ip of the running block's start
  NEW_IP,        // where an exit goes
  DONE,          // instructions of the blocks run before this one
  NEXT,          // the member to run next
  AT,            // the block index at NEW_IP
  Y,             // scratch
  LOCALS_END
};
constexpr uint32_t BUDGET = 1;  // the parameter: instructions the blocks after the first may take

// A translation's function runs a region: the block it was made for and
// blocks its fixed exits lead to, as they were decoded then. One goes into
// another in the function while the budget covers it whole and it is still
// the block decoded then (at the same linear address, of the same ops), in
// place of returning to the run loop.
struct Member {
  const Op* ops = nullptr;
  uint32_t n = 0;
  Op* handed = nullptr;  // its ops copied to run alone, and one past them
  uint32_t start = 0;    // linear address
  int32_t record = -1;   // its block's index; -1 for a head translated for one run
  uint32_t bytes = 0;
};
constexpr size_t MAX_MEMBERS = 8;

using BlockCode = uint32_t (*)(State*, uint32_t);

BlockCode code_of(const void* code) { return reinterpret_cast<BlockCode>(reinterpret_cast<uintptr_t>(code)); }

template <typename F>
int32_t index_of(F* fn) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(fn));
}

int32_t address_of(const void* p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); }

// What the last op's flags are known to be, for the ops after it: the
// sources whose operands and result are in FA, FB and FRES, CF of a shift
// recorded, or nothing.
enum class Known : uint8_t { NOTHING, ADD, SUB, LOGIC, INC, DEC, KEPT_CARRY };

// One region's function: the members one after the other in a loop that
// goes to the one NEXT names.
class BlockWriter {
 public:
  // `written` the registers some member writes (from a first pass).
  BlockWriter(wasm::FunctionBody& f, std::vector<int32_t>& imports, std::vector<uint32_t>& import_types,
              const Layout& at, const State& s, const std::vector<Member>& members, uint32_t written_words,
              uint32_t written_segments)
      : f_(f),
        imports_(imports),
        import_types_(import_types),
        at_(at),
        state_(static_cast<uint32_t>(address_of(&s))),
        bitmap_(static_cast<uint32_t>(address_of(s.cache.code_bitmap()))),
        index_(static_cast<uint32_t>(address_of(s.cache.index_table()))),
        members_(members),
        all_written_words_(written_words),
        all_written_segments_(written_segments) {}

  void write() {
    for (const Member& m : members_)
      for (uint32_t i = 0; i < m.n; ++i) note_registers(m.ops[i]);
    segments_ |= 1u << CS;
    reload();
    load_field16(field(at_.ip)), f_.set(IP);
    f_.loop();
    loop_depth_ = f_.depth();
    uint32_t k = static_cast<uint32_t>(members_.size());
    for (uint32_t j = 0; j < k; ++j) f_.block();
    std::vector<uint32_t> labels;
    for (uint32_t j = 0; j + 1 < k; ++j) labels.push_back(j);
    f_.get(NEXT), f_.br_table(labels, k - 1);
    for (m_ = 0; m_ < k; ++m_) {
      f_.end();  // member m_ begins here
      write_member(members_[m_]);
    }
    f_.end();  // the loop
    f_.unreachable();
  }

  uint32_t written_words() const { return every_written_words_; }
  uint32_t written_segments() const { return every_written_segments_; }

 private:
  // ---- State's fields and guest memory ----
  uint32_t field(int32_t offset) const { return state_ + static_cast<uint32_t>(offset); }
  uint32_t reg16(unsigned n) const { return field(at_.r + 2 * static_cast<int32_t>(n)); }
  uint32_t sreg(unsigned n) const { return field(at_.sr + 2 * static_cast<int32_t>(n)); }

  void load_field16(uint32_t at) { f_.i32_const(0), f_.load16(at); }
  void load_field8(uint32_t at) { f_.i32_const(0), f_.load8(at); }
  void load_field32(uint32_t at) { f_.i32_const(0), f_.load32(at); }
  void store_field16(uint32_t at, uint32_t local) { f_.i32_const(0), f_.get(local), f_.store16(at); }
  void store_field8(uint32_t at, uint32_t local) { f_.i32_const(0), f_.get(local), f_.store8(at); }
  void store_field32(uint32_t at, uint32_t local) { f_.i32_const(0), f_.get(local), f_.store32(at); }

  void write_member(const Member& m) {
    ops_ = m.ops, n_ = m.n, handed_ = m.handed;
    written_words_ = all_written_words_, written_segments_ = all_written_segments_;
    known_ = Known::NOTHING;
    live_ = live_flags(ops_, n_);
    for (i_ = 0; i_ < n_; ++i_) {
      const Op& op = ops_[i_];
      handed_[i_] = op;
      ungroup(handed_[i_]);  // a handler called here runs its one op
      if (!inline_op(op)) hand_over();
    }
    exit_to(ops_[n_ - 1].next, n_);  // past the last op
  }

  // ---- the registers, in locals ----
  // The block keeps the registers its ops may name in locals: loaded on
  // entry and after a handler ran, stored back (those written) before a
  // handler runs and at each exit.
  void note_registers(const Op& op) {
    for (unsigned n : {unsigned{op.reg}, unsigned{op.rm}, unsigned{op.base}, unsigned{op.index}}) {
      if (n < 8) words_ |= 1u << n | 1u << (n & 3);
    }
    words_ |= 1u << AX | 1u << SP;
    segments_ |= 1u << op.seg | 1u << SS | 1u << ES | 1u << DS;
  }
  void reload() {
    for (unsigned n = 0; n < 8; ++n)
      if (words_ & (1u << n)) load_field16(reg16(n)), f_.set(R0 + n);
    for (unsigned n = 0; n < 4; ++n)
      if (segments_ & (1u << n)) load_field16(sreg(n)), f_.set(S0 + n);
  }
  void flush() {
    for (unsigned n = 0; n < 8; ++n)
      if (written_words_ & (1u << n)) store_field16(reg16(n), R0 + n);
    for (unsigned n = 0; n < 4; ++n)
      if (written_segments_ & (1u << n)) store_field16(sreg(n), S0 + n);
  }

  void wrote_word(unsigned n) { written_words_ |= 1u << n, every_written_words_ |= 1u << n; }
  void get16(unsigned n) { f_.get(R0 + n); }
  // Word register n from the value on the stack (kept to 16 bits).
  void put16(unsigned n) {
    f_.i32_const(0xFFFF), f_.and_(), f_.set(R0 + n);
    wrote_word(n);
  }
  void put16_from(unsigned n, uint32_t local) { f_.get(local), put16(n); }
  void get8(unsigned n) {
    f_.get(R0 + (n & 3));
    if (n & 4) f_.i32_const(8), f_.shr_u();
    f_.i32_const(0xFF), f_.and_();
  }
  void put8_from(unsigned n, uint32_t local) {
    unsigned word = n & 3;
    int32_t shift = (n & 4) ? 8 : 0;
    f_.get(R0 + word), f_.i32_const(~(0xFF << shift) & 0xFFFF), f_.and_();
    f_.get(local), f_.i32_const(0xFF), f_.and_();
    if (shift) f_.i32_const(shift), f_.shl();
    f_.or_(), f_.set(R0 + word);
    wrote_word(word);
  }
  void get_segment(unsigned n) { f_.get(S0 + n); }
  void put_segment_from(unsigned n, uint32_t local) {
    f_.get(local), f_.set(S0 + n);
    written_segments_ |= 1u << n, every_written_segments_ |= 1u << n;
  }

  // A place an op reads or writes: a register or guest memory at LIN.
  struct Place {
    bool memory;
    bool w;
    unsigned n;  // the register
  };
  Place reg(bool w, unsigned n) const { return {false, w, n}; }
  Place rm(const Op& op, bool w) const { return op.ea == EA_REGISTER ? reg(w, op.rm) : Place{true, w, 0}; }
  void load(const Place& p) {
    if (!p.memory) return p.w ? get16(p.n) : get8(p.n);
    f_.get(LIN);
    if (p.w) f_.load16(field(at_.mem));
    else f_.load8(field(at_.mem));
  }
  void store(const Place& p, uint32_t local) {
    if (!p.memory) return p.w ? put16_from(p.n, local) : put8_from(p.n, local);
    f_.get(LIN), f_.get(local);
    if (p.w) f_.store16(field(at_.mem));
    else f_.store8(field(at_.mem));
  }

  // OFF: the offset of op's memory operand; LIN: its linear address.
  void address(const Op& op) {
    if (op.ea == EA_DIRECT) {
      f_.i32_const(op.disp);
    } else {
      effective_offset(op);
      f_.i32_const(0xFFFF), f_.and_();
    }
    f_.set(OFF);
    linear_of(op.seg);
  }

  // base + index + disp, not wrapped.
  void effective_offset(const Op& op) {
    get16(op.base != NO_REG ? op.base : op.index);
    if (op.base != NO_REG && op.index != NO_REG) get16(op.index), f_.add();
    if (op.disp != 0) f_.i32_const(op.disp), f_.add();
  }

  // LIN: the linear address of OFF in segment `seg`.
  void linear_of(uint8_t seg) {
    get_segment(seg);
    f_.i32_const(4), f_.shl();
    f_.get(OFF), f_.add();
    f_.i32_const(static_cast<int32_t>(ADDRESS_MASK)), f_.and_();
    f_.set(LIN);
  }

  // Pushes whether a word at OFF, LIN wraps at the end of its segment or of
  // memory.
  void word_wraps() {
    f_.get(OFF), f_.i32_const(0xFFFF), f_.eq();
    f_.get(LIN), f_.i32_const(static_cast<int32_t>(ADDRESS_MASK)), f_.eq();
    f_.or_();
  }

  // Pushes whether a store at LIN may hit decoded code or a watched byte:
  // the bitmap's byte of LIN's group of 8 bytes (and the next one for a
  // word) taken whole, as the handler looks at the bytes themselves.
  void store_may_hit_code(bool w) {
    f_.get(LIN), f_.i32_const(3), f_.shr_u();
    if (w) f_.load16(bitmap_);
    else f_.load8(bitmap_);
  }

  // The memory operand's address, and whether the op takes its slow path
  // pushed when it has one (a word, or a store): returns whether it has.
  bool memory_guards(const Op& op, bool w, bool stores) {
    address(op);
    if (w) word_wraps();
    if (stores) store_may_hit_code(w);
    if (w && stores) f_.or_();
    return w || stores;
  }

  // Calls the function of table index `fn`, of type `type`, imported once.
  void call(int32_t fn, TypeIndex type) {
    uint32_t i = 0;
    while (i < imports_.size() && imports_[i] != fn) ++i;
    if (i == imports_.size()) imports_.push_back(fn), import_types_.push_back(type);
    f_.call(i);
  }

  // ---- handing over ----
  // Op i runs in its handler; the function returns when the handler left
  // the block, having executed i + 1 instructions less those it did not.
  void call_handler() {
    flush();
    f_.i32_const(static_cast<int32_t>(state_));
    f_.i32_const(address_of(&handed_[i_]));
    call(index_of(handed_[i_].fn), HANDLER_TYPE);
    f_.i32_const(address_of(&handed_[i_ + 1]));
    f_.ne();
    f_.if_();
    f_.i32_const(static_cast<int32_t>(i_ + 1));
    load_field32(field(at_.uncount));
    f_.sub();
    f_.get(DONE), f_.add();
    f_.return_();
    f_.end();
    reload();
  }

  void hand_over() {
    call_handler();
    written_words_ = written_segments_ = 0;  // State holds them all again
    known_ = Known::NOTHING;
  }

  // Opens the slow path (the handler) of an op whose guards are on the
  // stack; the fast path follows, until end_guarded().
  void begin_guarded() {
    f_.if_();
    call_handler();
    f_.else_();
  }
  void end_guarded() { f_.end(); }

  // ---- exits ----
  // Leaves the block for the ip of its start + `offset`, `ran` of its
  // instructions done: into the member the exit leads to when it is one and
  // may run, else out of the function.
  void exit_to(uint16_t offset, uint32_t ran) {
    f_.get(IP), f_.i32_const(offset), f_.add(), f_.i32_const(0xFFFF), f_.and_(), f_.set(NEW_IP);
    const Member& from = members_[m_];
    if (from.record >= 0) {
      uint32_t target = (from.start + offset) & ADDRESS_MASK;
      for (uint32_t j = 0; j < members_.size(); ++j) {
        if (members_[j].start == target && members_[j].record >= 0) {
          go_to_member(j, ran);
          break;
        }
      }
    }
    leave(ran);
  }

  // Out of the function at NEW_IP.
  void leave(uint32_t ran) {
    flush();
    store_field16(field(at_.ip), NEW_IP);
    f_.get(DONE), f_.i32_const(static_cast<int32_t>(ran)), f_.add();
    f_.return_();
  }

  // Into member j at NEW_IP when the budget covers it whole, it is still
  // the block it was decoded as (found at its address by its index: a
  // block's record is not used again until every block is dropped), its
  // bytes do not wrap at the end of the segment from there, and no stop is
  // asked for.
  void go_to_member(uint32_t j, uint32_t ran) {
    find_target();
    go_to_found_member(j, ran);
  }

  // AT: the block index at CS:NEW_IP (its record + 1, or 0).
  void find_target() {
    get_segment(CS), f_.i32_const(4), f_.shl(), f_.get(NEW_IP), f_.add();
    f_.i32_const(static_cast<int32_t>(ADDRESS_MASK)), f_.and_(), f_.i32_const(2), f_.shl();
    f_.load32(index_), f_.set(AT);
  }

  // go_to_member() once find_target() ran.
  void go_to_found_member(uint32_t j, uint32_t ran) {
    const Member& to = members_[j];
    f_.get(BUDGET), f_.i32_const(static_cast<int32_t>(to.n)), f_.ge_u();
    f_.get(AT), f_.i32_const(to.record + 1), f_.eq(), f_.and_();
    f_.get(NEW_IP), f_.i32_const(static_cast<int32_t>(to.bytes)), f_.add(), f_.i32_const(0x10000), f_.le_u();
    f_.and_();
    load_field8(field(at_.stop_requested)), f_.eqz(), f_.and_();
    f_.if_();
    f_.get(BUDGET), f_.i32_const(static_cast<int32_t>(to.n)), f_.sub(), f_.set(BUDGET);
    f_.get(DONE), f_.i32_const(static_cast<int32_t>(ran)), f_.add(), f_.set(DONE);
    f_.get(NEW_IP), f_.set(IP);
    store_field16(field(at_.ip), IP);
    f_.i32_const(static_cast<int32_t>(j)), f_.set(NEXT);
    f_.br(f_.depth() - loop_depth_);
    f_.end();
  }

  // ---- inlined ops ----
  template <typename Writer>
  friend bool translation::write_inlined(Writer&, const Op&);
  bool inline_op(const Op& op) { return write_inlined(*this, op); }
  void jump_near(const Op& op) { exit_to(static_cast<uint16_t>(op.next + op.imm), i_ + 1); }

  Place place(const Op& op, bool w, Operand o) const {
    switch (o) {
      case Operand::RM: return rm(op, w);
      case Operand::REG: return reg(w, op.reg);
      default: return reg(w, AX);
    }
  }
  void fetch(const Op& op, bool w, Operand o) {
    if (o == Operand::IMM) f_.i32_const(static_cast<int32_t>(op.imm & (w ? 0xFFFFu : 0xFFu)));
    else load(place(op, w, o));
  }

  void record(FlagSource source, bool w) {
    f_.i32_const(0), f_.i32_const(static_cast<int32_t>(static_cast<unsigned>(source) * 2 + w));
    f_.store8(field(at_.kind));
    store_field32(field(at_.res), FRES);
    if (source == FlagSource::LOGIC) return;
    store_field32(field(at_.a), FA);
    store_field32(field(at_.b), FB);
  }

  // After a slow path: the handler recorded the op's flags.
  void reload_flag_locals() {
    load_field32(field(at_.a)), f_.set(FA);
    load_field32(field(at_.b)), f_.set(FB);
    load_field32(field(at_.res)), f_.set(FRES);
  }

  void alu(const Op& op, unsigned operation, bool w, Operand dest, Operand src) {
    bool m = op.ea != EA_REGISTER && (dest == Operand::RM || src == Operand::RM);
    bool stores = operation != ALU_CMP && operation != ALU_TEST;
    bool guarded = m && memory_guards(op, w, stores && dest == Operand::RM);
    if (guarded) {
      f_.if_();
      call_handler();
      reload_flag_locals();
      f_.else_();
    }
    fetch(op, w, dest), f_.set(FA);
    fetch(op, w, src), f_.set(FB);
    f_.get(FA), f_.get(FB);
    FlagSource source = FlagSource::LOGIC;
    switch (operation) {
      case ALU_ADD: f_.add(); source = FlagSource::ADD; break;
      case ALU_SUB: case ALU_CMP: f_.sub(); source = FlagSource::SUB; break;
      case ALU_OR: f_.or_(); break;
      case ALU_XOR: f_.xor_(); break;
      default: f_.and_(); break;
    }
    f_.set(FRES);
    if (live_[i_]) record(source, w);
    if (stores) store(place(op, w, dest), FRES);
    if (guarded) end_guarded();
    known_ = source == FlagSource::ADD ? Known::ADD : source == FlagSource::SUB ? Known::SUB : Known::LOGIC;
    known_wide_ = w;
  }

  void move(const Op& op, bool w, Operand dest, Operand src) {
    bool m = op.ea != EA_REGISTER && (dest == Operand::RM || src == Operand::RM);
    bool guarded = m && memory_guards(op, w, dest == Operand::RM);
    if (guarded) begin_guarded();
    fetch(op, w, src), f_.set(X);
    store(place(op, w, dest), X);
    if (guarded) end_guarded();
  }

  void lea(const Op& op) {
    if (op.ea == EA_REGISTER) get16(op.rm);
    else if (op.ea == EA_DIRECT) f_.i32_const(op.disp);
    else effective_offset(op);
    put16(op.reg);
  }

  // LES and LDS from memory: the offset, then the segment after it.
  void load_far_pointer(const Op& op, uint8_t seg) {
    address(op);
    f_.get(OFF), f_.i32_const(0xFFFC), f_.gt_u();  // the pointer wraps at the end of its segment
    f_.get(LIN), f_.i32_const(static_cast<int32_t>(ADDRESS_MASK - 3)), f_.gt_u();  // or of memory
    f_.or_();
    begin_guarded();
    f_.get(LIN), f_.load16(field(at_.mem)), f_.set(X);
    f_.get(LIN), f_.load16(field(at_.mem) + 2), f_.set(OFF);
    put16_from(op.reg, X);
    put_segment_from(seg, OFF);
    end_guarded();
  }

  // INC/DEC r16: CF as it was, brought into the record's carry.
  void step(const Op& op, bool up) {
    switch (known_) {
      case Known::ADD: case Known::SUB:
        f_.i32_const(0);
        f_.get(FRES), f_.i32_const(known_wide_ ? 16 : 8), f_.shr_u();
        f_.i32_const(1), f_.and_();
        f_.store8(field(at_.carry));
        break;
      case Known::LOGIC:
        f_.i32_const(0), f_.i32_const(0), f_.store8(field(at_.carry));
        break;
      case Known::INC: case Known::DEC: case Known::KEPT_CARRY: break;
      default: keep_carry_inline(); break;
    }
    get16(op.reg), f_.set(FA);
    f_.i32_const(1), f_.set(FB);
    f_.get(FA), f_.i32_const(up ? 1 : -1), f_.add(), f_.set(FRES);
    record(up ? FlagSource::INC : FlagSource::DEC, true);
    put16_from(op.reg, FRES);
    known_ = up ? Known::INC : Known::DEC;
    known_wide_ = true;
  }

  // keep_carry() in the function: CF of the lazy record into its carry.
  void keep_carry_inline() {
    load_field8(field(at_.kind)), f_.set(X);
    load_field8(field(at_.carry));  // INC, DEC, SHIFT
    load_field32(field(at_.res));   // ADD, SUB: the bit past the result
    f_.get(X), f_.i32_const(1), f_.and_(), f_.i32_const(3), f_.shl(), f_.i32_const(8), f_.add(), f_.shr_u();
    f_.i32_const(1), f_.and_();
    f_.get(X), f_.i32_const(1), f_.shr_u(), f_.i32_const(static_cast<int32_t>(FlagSource::INC)), f_.ge_u();
    f_.select(), f_.set(Y);
    f_.i32_const(0), f_.get(Y);  // LOGIC
    f_.get(X), f_.i32_const(1), f_.shr_u(), f_.i32_const(static_cast<int32_t>(FlagSource::LOGIC)), f_.eq();
    f_.select(), f_.set(Y);
    load_field16(field(at_.word)), f_.i32_const(1), f_.and_(), f_.get(Y);  // EXPLICIT
    f_.get(X), f_.i32_const(1), f_.shr_u(), f_.eqz();
    f_.select(), f_.set(Y);
    store_field8(field(at_.carry), Y);
  }

  // SHL, SHR and SAR by 1.
  void shift_by_one(const Op& op, bool w, bool m) {
    if (m) memory_guards(op, w, true), begin_guarded();
    uint32_t top = w ? 15 : 7;
    load(rm(op, w)), f_.set(X);
    // FRES the result, FB OF, FA CF.
    if (op.reg == 4) {  // SHL: CF the bit out, OF whether the sign changed
      f_.get(X), f_.i32_const(1), f_.shl(), f_.i32_const(w ? 0xFFFF : 0xFF), f_.and_(), f_.set(FRES);
      f_.get(X), f_.i32_const(static_cast<int32_t>(top)), f_.shr_u(), f_.set(FA);
      f_.get(FRES), f_.i32_const(static_cast<int32_t>(top)), f_.shr_u(), f_.get(FA), f_.xor_(), f_.set(FB);
    } else {
      f_.get(X), f_.i32_const(1), f_.shr_u();
      if (op.reg == 7) {  // SAR: the sign stays, OF clear
        f_.get(X), f_.i32_const(w ? 0x8000 : 0x80), f_.and_(), f_.or_();
        f_.i32_const(0), f_.set(FB);
      } else {  // SHR: OF the sign before
        f_.get(X), f_.i32_const(static_cast<int32_t>(top)), f_.shr_u(), f_.set(FB);
      }
      f_.set(FRES);
      f_.get(X), f_.i32_const(1), f_.and_(), f_.set(FA);
    }
    if (live_[i_]) {
      f_.i32_const(0), f_.i32_const(static_cast<int32_t>(static_cast<unsigned>(FlagSource::SHIFT) * 2 + w));
      f_.store8(field(at_.kind));
      store_field32(field(at_.res), FRES);
      store_field8(field(at_.carry), FA);
      store_field32(field(at_.b), FB);
    }
    store(rm(op, w), FRES);
    if (m) end_guarded();
    known_ = live_[i_] ? Known::KEPT_CARRY : Known::NOTHING;
  }

  // ---- the stack ----
  // The guards of a push: SP below 2 (the handler knows whether that
  // stops), a word at the end of memory, a store into code. Then push_x()
  // pushes the word `value` leaves in X, computed once SP has moved (PUSH
  // SP pushes SP as it is then).
  void push_guards() {
    get16(SP), f_.i32_const(2), f_.sub(), f_.i32_const(0xFFFF), f_.and_(), f_.set(OFF);
    linear_of(SS);
    get16(SP), f_.i32_const(2), f_.lt_u();
    f_.get(LIN), f_.i32_const(static_cast<int32_t>(ADDRESS_MASK)), f_.eq(), f_.or_();
    store_may_hit_code(true), f_.or_();
  }
  template <typename Value>
  void push_x(const Value& value) {
    put16_from(SP, OFF);
    value();
    f_.get(LIN), f_.get(X), f_.store16(field(at_.mem));
  }

  // The guards of a pop; then pop_x() pops a word into X, SP moved past it
  // and `more` bytes.
  void pop_guards() {
    get16(SP), f_.set(OFF);
    linear_of(SS);
    word_wraps();
  }
  void pop_x(uint16_t more) {
    f_.get(LIN), f_.load16(field(at_.mem)), f_.set(X);
    f_.get(OFF), f_.i32_const(2 + more), f_.add(), put16(SP);
  }

  void push_reg(const Op& op) {
    push_guards();
    begin_guarded();
    push_x([&] { get16(op.reg), f_.set(X); });
    end_guarded();
  }

  void pop_reg(const Op& op) {
    pop_guards();
    begin_guarded();
    pop_x(0);
    put16_from(op.reg, X);
    end_guarded();
  }

  void call_near(const Op& op) {
    push_guards();
    begin_guarded();
    push_x([&] { f_.get(IP), f_.i32_const(op.next), f_.add(), f_.set(X); });
    end_guarded();
    exit_to(static_cast<uint16_t>(op.next + op.imm), i_ + 1);
  }

  void ret_near(uint16_t more) {
    pop_guards();
    begin_guarded();
    pop_x(more);
    f_.get(X), f_.set(NEW_IP);
    if (members_[m_].record >= 0) {  // into the member it returns to, if any
      find_target();
      for (uint32_t j = 0; j < members_.size(); ++j)
        if (members_[j].record >= 0) go_to_found_member(j, i_ + 1);
    }
    leave(i_ + 1);
    end_guarded();
  }

  // ---- conditional jumps ----
  void jump(const Op& op) {
    unsigned cc = op.opcode & 0xF;
    if (!condition_from_locals(cc)) {
      f_.i32_const(static_cast<int32_t>(state_));
      f_.i32_const(static_cast<int32_t>(cc));
      call(index_of(&jump_taken), HANDLER_TYPE);
    }
    f_.if_();
    exit_to(static_cast<uint16_t>(op.next + op.imm), i_ + 1);
    f_.end();
  }

  // Pushes whether condition cc holds from the flag locals, when the last
  // flag-writing op left them there.
  bool condition_from_locals(unsigned cc) {
    if (known_ == Known::NOTHING || known_ == Known::KEPT_CARRY) return false;
    if (known_ == Known::SUB && compare(cc)) return true;
    switch (cc >> 1) {
      case 0: overflow(); break;
      case 1: carry(); break;
      case 2: zero(); break;
      case 3: carry(), zero(), f_.or_(); break;
      case 4: sign(); break;
      case 5: parity(); break;
      case 6: sign(), overflow(), f_.xor_(); break;
      default: zero(), sign(), overflow(), f_.xor_(), f_.or_(); break;
    }
    if (cc & 1) f_.eqz();
    return true;
  }

  // After CMP or SUB: the conditions as compares of the operands.
  bool compare(unsigned cc) {
    auto signed_operands = [&] {
      f_.get(FA), known_wide_ ? f_.extend16_s() : f_.extend8_s();
      f_.get(FB), known_wide_ ? f_.extend16_s() : f_.extend8_s();
    };
    switch (cc) {
      case 0x2: f_.get(FA), f_.get(FB), f_.lt_u(); return true;
      case 0x3: f_.get(FA), f_.get(FB), f_.ge_u(); return true;
      case 0x4: f_.get(FA), f_.get(FB), f_.eq(); return true;
      case 0x5: f_.get(FA), f_.get(FB), f_.ne(); return true;
      case 0x6: f_.get(FA), f_.get(FB), f_.le_u(); return true;
      case 0x7: f_.get(FA), f_.get(FB), f_.gt_u(); return true;
      case 0xC: signed_operands(), f_.lt_s(); return true;
      case 0xD: signed_operands(), f_.ge_s(); return true;
      case 0xE: signed_operands(), f_.le_s(); return true;
      case 0xF: signed_operands(), f_.gt_s(); return true;
      default: return false;
    }
  }

  int32_t top_bit() const { return known_wide_ ? 15 : 7; }

  // Each flag as 0 or 1.
  void carry() {
    switch (known_) {
      case Known::ADD: case Known::SUB:
        f_.get(FRES), f_.i32_const(known_wide_ ? 16 : 8), f_.shr_u(), f_.i32_const(1), f_.and_();
        break;
      case Known::LOGIC: f_.i32_const(0); break;
      default: load_field8(field(at_.carry)); break;  // INC, DEC
    }
  }
  void zero() { f_.get(FRES), f_.i32_const(known_wide_ ? 0xFFFF : 0xFF), f_.and_(), f_.eqz(); }
  void sign() { f_.get(FRES), f_.i32_const(top_bit()), f_.shr_u(), f_.i32_const(1), f_.and_(); }
  void parity() { f_.get(FRES), f_.i32_const(0xFF), f_.and_(), f_.popcnt(), f_.i32_const(1), f_.and_(), f_.eqz(); }
  void overflow() {
    switch (known_) {
      case Known::ADD: case Known::INC:
        f_.get(FA), f_.get(FRES), f_.xor_(), f_.get(FB), f_.get(FRES), f_.xor_(), f_.and_();
        break;
      case Known::SUB: case Known::DEC:
        f_.get(FA), f_.get(FB), f_.xor_(), f_.get(FA), f_.get(FRES), f_.xor_(), f_.and_();
        break;
      default: f_.i32_const(0); return;  // LOGIC
    }
    f_.i32_const(top_bit()), f_.shr_u(), f_.i32_const(1), f_.and_();
  }

  wasm::FunctionBody& f_;
  std::vector<int32_t>& imports_;  // table indices of the functions called
  std::vector<uint32_t>& import_types_;
  const Layout& at_;
  uint32_t state_;
  uint32_t bitmap_;
  uint32_t index_;   // the cache's block index by linear address
  const std::vector<Member>& members_;
  uint32_t all_written_words_, all_written_segments_;
  uint32_t every_written_words_ = 0, every_written_segments_ = 0;
  uint32_t m_ = 0;  // the member being written
  uint32_t loop_depth_ = 0;
  Op* handed_ = nullptr;
  const Op* ops_ = nullptr;
  uint32_t n_ = 0;
  uint32_t i_ = 0;
  Known known_ = Known::NOTHING;
  bool known_wide_ = false;
  uint32_t words_ = 0, segments_ = 0;                  // the registers in locals
  uint32_t written_words_ = 0, written_segments_ = 0;  // those written since State held them
  std::vector<bool> live_;
};

}  // namespace

// What a translation is counted as towards the code limit beyond its
// module's bytes: the engine's compiled code and instance of the module.
constexpr size_t ENGINE_COST = 4096;

// One block's function and the ops it hands over.
struct Translation {
  int32_t index = 0;  // in the function table
  size_t size = 0;    // what it counts towards the code limit
  std::vector<std::unique_ptr<Op[]>> handed;  // per member
};

struct Recompiler::Impl {
  const State* made_for = nullptr;
  Layout at;
  uint64_t drops = 0;  // the cache's drops() the translations were made in
  std::vector<Translation> kept;
  size_t bytes = 0;

  // Prepared for a run from the run loop: all code released when every
  // block was dropped since, run control as translated code needs it.
  void ready(State& s);
  // The region of the n ops from `ops` (of block `record`, or -1 for a head
  // translated for one run) translated.
  Translation translate(const Op* ops, uint32_t n, int32_t record, const State& s);
  std::vector<Member> region(const Op* ops, uint32_t n, int32_t record, const State& s) const;
  void release(const Translation& t) { wasm_jit_release(t.index); }
  void release_all();
  void drop_all(State& s);  // and the blocks forget their code
  // Runs the translated block `b` and the translated blocks after it while
  // the budget covers each whole; returns the instructions executed.
  uint64_t run_chain(State& s, Block* b, uint64_t budget);
};

void Recompiler::Impl::ready(State& s) {
  if (made_for != &s) {
    made_for = &s;
    at = Layout(s);
  }
  if (drops != s.cache.drops()) {  // every block was dropped: their code is out of reach
    release_all();
    drops = s.cache.drops();
  }
  prepare_run_control(s);
}

// Offsets from a block's start that its inlined exits go to.
static std::vector<uint16_t> fixed_exits(const Op* ops, uint32_t n) {
  std::vector<uint16_t> out;
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t code = ops[i].opcode;
    if ((code >= 0x60 && code <= 0x7F) || code == 0xE8 || code == 0xE9 || code == 0xEB)
      out.push_back(static_cast<uint16_t>(ops[i].next + ops[i].imm));
  }
  out.push_back(ops[n - 1].next);
  return out;
}

std::vector<Member> Recompiler::Impl::region(const Op* ops, uint32_t n, int32_t record, const State& s) const {
  const Block* blocks = s.cache.block_table();
  const uint32_t* index = s.cache.index_table();
  std::vector<Member> members;
  auto member_of = [&](int32_t r, const Op* first, uint32_t count, uint32_t start) {
    Member m{first, count, nullptr, start, r};
    if (r >= 0) m.bytes = blocks[r].bytes;
    members.push_back(m);
  };
  member_of(record, ops, n, linear(s.sr[CS], s.ip));
  for (size_t k = 0; k < members.size() && members[0].record >= 0; ++k) {
    Member from = members[k];
    for (uint16_t offset : fixed_exits(from.ops, from.n)) {
      uint32_t target = (from.start + offset) & ADDRESS_MASK;
      uint32_t at = index[target];
      if (at == 0 || members.size() == MAX_MEMBERS) continue;
      const Block& b = blocks[at - 1];
      bool known = false;
      for (const Member& m : members) known = known || m.start == target;
      if (known || b.pseudo != 0 || b.count == 0) continue;
      member_of(static_cast<int32_t>(at - 1), s.cache.arena() + b.first, b.count, target);
    }
  }
  return members;
}

Translation Recompiler::Impl::translate(const Op* ops, uint32_t n, int32_t record, const State& s) {
  Translation t;
  std::vector<Member> members = region(ops, n, record, s);
  for (Member& m : members) {
    t.handed.emplace_back(new Op[m.n + 1]);
    m.handed = t.handed.back().get();
  }
  // The first pass finds the registers some member writes, which each
  // member stores back at its exits.
  std::vector<wasm::FunctionBody> bodies;
  std::vector<int32_t> imports;
  std::vector<uint32_t> import_types;
  wasm::FunctionBody scratch(BLOCK_TYPE, LOCALS_END - 2);
  BlockWriter first(scratch, imports, import_types, at, s, members, 0, 0);
  first.write();
  imports.clear(), import_types.clear();
  bodies.emplace_back(BLOCK_TYPE, LOCALS_END - 2);
  BlockWriter(bodies.back(), imports, import_types, at, s, members, first.written_words(), first.written_segments())
      .write();
  std::vector<uint8_t> module = wasm::module_of(TYPES, import_types, bodies);
  t.size = module.size() + ENGINE_COST;
  if (!wasm_jit_install(module.data(), static_cast<int>(module.size()), imports.data(),
                        static_cast<int>(imports.size()), 1, &t.index))
    t.index = 0;
  return t;
}

void Recompiler::Impl::release_all() {
  for (const Translation& t : kept) release(t);
  kept.clear();
  bytes = 0;
}

void Recompiler::Impl::drop_all(State& s) {
  release_all();
  s.cache.forget_translations();
}

uint64_t Recompiler::Impl::run_chain(State& s, Block* b, uint64_t budget) {
  uint64_t done = 0;
  const uint32_t* index = s.cache.index_table();
  Block* blocks = const_cast<Block*>(s.cache.block_table());
  for (;;) {
    s.leave = STAY;
    s.uncount = 0;
    uint64_t after_first = budget - b->count;
    uint32_t ran = code_of(b->code)(&s, static_cast<uint32_t>(std::min<uint64_t>(after_first, INT32_MAX)));
    done += ran;
    budget -= ran;
    if (s.stopped || s.stop_requested.load(std::memory_order_relaxed)) return done;
    uint32_t at = index[linear(s.sr[CS], s.ip)];
    if (at == 0) return done;
    Block* next = &blocks[at - 1];
    if (s.ip + next->bytes > 0x10000) return done;  // its bytes would wrap at the end of the segment
    if (!next->code) {
      ++next->heat;
      return done;
    }
    if (budget < next->count) return done;
    b = next;
  }
}

const bool Recompiler::AVAILABLE = true;

Recompiler::Recompiler()
    : impl_(std::make_unique<Impl>()), threshold_(threshold_from_environment(DEFAULT_THRESHOLD)) {}
Recompiler::~Recompiler() = default;

bool Recompiler::run(State& s, Block& b, const Op* first, uint32_t count, uint64_t budget, uint64_t& done) {
  Impl& j = *impl_;
  j.ready(s);
  if (!b.code) {
    if (j.bytes > code_limit_) j.drop_all(s);
    Translation t = j.translate(first, count, static_cast<int32_t>(&b - s.cache.block_table()), s);
    if (t.index == 0) {
      b.heat = 0;
      return false;
    }
    b.code = reinterpret_cast<const void*>(static_cast<uintptr_t>(t.index));
    j.bytes += t.size;
    j.kept.push_back(std::move(t));
    ++translations_;
  }
  done = j.run_chain(s, &b, budget);
  return true;
}

bool Recompiler::run_head(State& s, const Op* first, uint64_t budget, uint64_t& done) {
  Impl& j = *impl_;
  j.ready(s);
  Translation head = j.translate(first, static_cast<uint32_t>(budget), -1, s);
  if (head.index == 0) return false;
  s.leave = STAY;
  done = code_of(reinterpret_cast<const void*>(static_cast<uintptr_t>(head.index)))(&s, 0);
  j.release(head);
  return true;
}

}  // namespace cpu8086
