// The recompiler on x86-64 hosts (see recompiler.h).
//
// Translated code keeps the 8086's state where the interpreter keeps it (in
// State), so that any op can be handed to its handler at any point. While it
// runs these host registers are fixed:
//   rbx  the State            r12  instructions executed in this entry
//   r13  the State's memory   r14  the budget left for blocks still to enter
//   r15  the bitmap of code bytes
// A small entry routine saves them, sets them and calls the first block;
// blocks go into each other by jumps and return to the entry routine when
// the chain ends. An exit to a fixed target (a jump, a call, the end of the
// block) jumps through a slot of its own, which the shared lookup fills in
// the first time. A return has a slot too, which keeps the ip its code was
// found for: a return elsewhere goes through the lookup, which fills the
// slot in afresh. A handler that left the block goes through the lookup
// each time. A block checks on entry that it is still
// its record's code (a slot may outlive the block it was filled in with),
// that the budget covers it, and that no stop was asked for from another
// thread. While a block runs, ip holds the ip of its first instruction, as
// in the interpreter.
//
// An op run by its handler is copied, followed by an op that returns the
// address past itself: a handler that runs to its end reaches that op and
// so returns that address; one that leaves the block (a jump taken, a store
// into code, a stop) returns the op after its own, and the block is left.
#include "cpu8086/recompiler.h"

#include <asmjit/x86.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "cpu8086/decoder.h"
#include "cpu8086/state.h"
#include "cpu8086/translation_rules.h"

namespace cpu8086 {

namespace {

using namespace asmjit;
using x86::Gp;
using x86::Mem;

using namespace translation;

static_assert(sizeof(Block) == 32, "the lookup scales block numbers by a shift");

// The op after a handed-over op: returns the address past itself.
const Op* handed_back(State&, const Op* op) { return op + 1; }

class FailureFlag : public ErrorHandler {
 public:
  void handleError(Error, const char*, BaseEmitter*) override { failed = true; }
  bool failed = false;
};

// What the last op's flags are known to be, for the ops after it.
enum class Known : uint8_t { NOTHING, ADD, SUB, LOGIC, KEPT_CARRY };

// Host registers of the translated code (see the file's opening comment)
// and the scratch ones its ops use.
const Gp STATE = x86::rbx, DONE = x86::r12, MEM = x86::r13, BUDGET = x86::r14, CODE_BITS = x86::r15;

// An exit's slot: the code it goes on into (at first the lookup, which
// fills it in) and, for a return, the ip that code is for.
struct Slot {
  const void* code = nullptr;
  uint64_t ip = 0;
};

// Where a block was translated: its record (none for a head translated for
// one run), the CS and ip it was entered with, and the slots of its exits.
struct Site {
  const Block* record = nullptr;
  uint16_t cs = 0, ip = 0;
  Slot* slots = nullptr;
};

// One block's host code.
class BlockWriter {
 public:
  BlockWriter(x86::Assembler& a, const Layout& at, const void* lookup, const Site& site, Op* handed, const Op* ops,
              uint32_t n)
      : a_(a), at_(at), lookup_(lookup), site_(site), handed_(handed), ops_(ops), n_(n) {}

  // Returns the label of the block's entry.
  Label write() {
    Label entry = a_.newLabel();
    a_.bind(entry);
    to_lookup_ = a_.newLabel();
    to_lookup_slot_ = a_.newLabel();
    resume_ = a_.newLabel();
    live_ = live_flags(ops_, n_);
    enter(entry);
    for (i_ = 0; i_ < n_; ++i_) {
      const Op& op = ops_[i_];
      handed_[2 * i_] = op;
      ungroup(handed_[2 * i_]);  // a handler called here runs its one op
      handed_[2 * i_ + 1] = Op{};
      handed_[2 * i_ + 1].fn = handed_back;
      // The slow path of the op before goes on here, or, before a jump that
      // reads the host's flags, to the form of the jump that does not.
      if (fused_jump(op)) before_fused_ = resume_;
      else a_.bind(resume_);
      resume_ = a_.newLabel();
      if (!inline_op(op)) hand_over(op);
    }
    a_.bind(resume_);
    exit_to(ops_[n_ - 1].next, n_);  // past the last op
    a_.bind(to_lookup_);
    a_.xor_(x86::esi, x86::esi);
    a_.bind(to_lookup_slot_);
    a_.mov(x86::rax, reinterpret_cast<uint64_t>(lookup_));
    a_.jmp(x86::rax);
    for (size_t k = 0; k < cold_.size(); ++k) {
      std::function<void()> cold = cold_[k];  // may add more
      cold();
    }
    return entry;
  }

  // Exits through slots that a block of n ops has at most.
  static uint32_t exits(uint32_t n) { return n + 1; }

  Slot* new_slot() {
    Slot* slot = &site_.slots[slots_used_++];
    *slot = Slot{lookup_, 0};
    return slot;
  }

 private:
  // ---- operands ----
  Mem reg16(unsigned n) const { return x86::word_ptr(STATE, at_.r + 2 * static_cast<int32_t>(n)); }
  Mem reg8(unsigned n) const {
    return x86::byte_ptr(STATE, at_.r + reg8_offset(n));
  }
  Mem reg(bool w, unsigned n) const { return w ? reg16(n) : reg8(n); }
  Mem sreg(unsigned n) const { return x86::word_ptr(STATE, at_.sr + 2 * static_cast<int32_t>(n)); }
  Mem ip() const { return x86::word_ptr(STATE, at_.ip); }
  Mem memory(bool w) const { return w ? x86::word_ptr(MEM, x86::rdx) : x86::byte_ptr(MEM, x86::rdx); }
  static Gp low(const Gp& r32, bool w) { return w ? Gp(r32.r16()) : Gp(r32.r8()); }

  void load(const Gp& to, const Mem& from, bool w) {
    Mem m = from;
    m.setSize(w ? 2 : 1);
    a_.movzx(to, m);
  }

  // eax: the offset of op's memory operand; edx: its linear address.
  void address(const Op& op) {
    if (op.ea == EA_DIRECT) {
      a_.mov(x86::eax, op.disp);
    } else {
      uint8_t first = op.base != NO_REG ? op.base : op.index;
      a_.movzx(x86::eax, reg16(first));
      if (op.base != NO_REG && op.index != NO_REG) {
        a_.movzx(x86::ecx, reg16(op.index));
        a_.add(x86::eax, x86::ecx);
      }
      if (op.disp != 0) a_.add(x86::eax, op.disp);
      a_.movzx(x86::eax, x86::ax);
    }
    linear_of(op.seg);
  }

  // edx: the linear address of offset eax in segment `seg`.
  void linear_of(uint8_t seg) {
    a_.movzx(x86::edx, sreg(seg));
    a_.shl(x86::edx, 4);
    a_.add(x86::edx, x86::eax);
    a_.and_(x86::edx, ADDRESS_MASK);
  }

  // A word at offset eax, linear edx, that wraps at the end of its segment
  // or of memory goes to the handler.
  void guard_word(const Label& slow) {
    a_.cmp(x86::eax, 0xFFFF);
    a_.je(slow);
    a_.cmp(x86::edx, ADDRESS_MASK);
    a_.je(slow);
  }

  // A store into decoded code or a watched byte at edx goes to the handler.
  // The test takes the bitmap's byte of edx's group of 8 bytes (and the
  // next one for a word) whole: a store beside code goes to the handler
  // too, which looks at the bytes themselves.
  void guard_store(bool w, const Label& slow) {
    a_.mov(x86::ecx, x86::edx);
    a_.shr(x86::ecx, 3);
    if (w) a_.cmp(x86::word_ptr(CODE_BITS, x86::rcx), 0);
    else a_.cmp(x86::byte_ptr(CODE_BITS, x86::rcx), 0);
    a_.jne(slow);
  }

  // The memory operand's address and the guards for a read (and a store).
  void memory_operand(const Op& op, bool w, bool stores, const Label& slow) {
    address(op);
    if (w) guard_word(slow);
    if (stores) guard_store(w, slow);
  }

  // ---- the lazy flags ----
  void record(FlagSource source, bool w, const Gp& a, const Gp& b, const Gp& res) {
    a_.mov(x86::byte_ptr(STATE, at_.kind), static_cast<unsigned>(source) * 2 + w);
    a_.mov(x86::dword_ptr(STATE, at_.res), res);
    if (source == FlagSource::LOGIC) return;
    a_.mov(x86::dword_ptr(STATE, at_.a), a);
    a_.mov(x86::dword_ptr(STATE, at_.b), b);
  }

  // The next op is a conditional jump that reads the host flags the op now
  // written sets, when the op leaves them so.
  bool next_is_jump() const {
    if (i_ + 1 >= n_) return false;
    uint8_t code = ops_[i_ + 1].opcode;
    return code >= 0x60 && code <= 0x7F;
  }

  // ---- handing over ----
  // op runs in its handler; the block is left when the handler leaves it.
  void hand_over(const Op&) {
    call_handler();
    known_ = Known::NOTHING;
    host_flags_ = false;
  }

  void call_handler() {
    a_.mov(x86::rdi, STATE);
    a_.mov(x86::rsi, reinterpret_cast<uint64_t>(&handed_[2 * i_]));
    a_.mov(x86::rax, reinterpret_cast<uint64_t>(handed_[2 * i_].fn));
    a_.call(x86::rax);
    a_.mov(x86::rcx, reinterpret_cast<uint64_t>(&handed_[2 * i_ + 2]));
    a_.cmp(x86::rax, x86::rcx);
    Label left = a_.newLabel();
    a_.jne(left);
    uint32_t ran = i_ + 1;
    cold_.push_back([this, left, ran] {
      a_.bind(left);
      a_.add(DONE, ran);
      a_.mov(x86::eax, x86::dword_ptr(STATE, at_.uncount));
      a_.sub(DONE, x86::rax);
      a_.jmp(to_lookup_);
    });
  }

  // The slow path of an inlined op: its handler, then on after it.
  Label slow_path() {
    Label slow = a_.newLabel();
    Label resume = resume_;
    uint32_t i = i_;
    cold_.push_back([this, slow, resume, i] {
      a_.bind(slow);
      uint32_t saved = i_;
      i_ = i;
      call_handler();
      i_ = saved;
      a_.jmp(resume);
    });
    return slow;
  }

  // ---- entry and exits ----
  // On entry: back to the run loop when a stop is asked for from another
  // thread or the budget does not cover the block; to the lookup when the
  // block's code was dropped since an exit's slot was filled in (the slot
  // in rsi is then filled in afresh).
  void enter(const Label& entry) {
    Label out = a_.newLabel(), stale = a_.newLabel();
    a_.cmp(x86::byte_ptr(STATE, at_.stop_requested), 0);
    a_.jne(out);
    if (site_.record) {
      a_.mov(x86::rax, reinterpret_cast<uint64_t>(&site_.record->code));
      a_.lea(x86::rcx, x86::ptr(entry));
      a_.cmp(x86::qword_ptr(x86::rax), x86::rcx);
      a_.jne(stale);
    }
    a_.sub(BUDGET, n_);
    a_.jb(out);
    cold_.push_back([this, out, stale] {
      a_.bind(out);
      a_.ret();
      a_.bind(stale);
      a_.mov(x86::rax, reinterpret_cast<uint64_t>(lookup_));
      a_.jmp(x86::rax);
    });
  }

  // Leaves the block for the ip of its start + `offset`, `ran` of its
  // instructions done: through the exit's slot while CS is the one the block
  // was translated with (so the target is fixed), through the lookup else.
  void exit_to(uint16_t offset, uint32_t ran) {
    Label other_cs = a_.newLabel();
    a_.cmp(sreg(CS), static_cast<int16_t>(site_.cs));
    a_.jne(other_cs);
    a_.mov(ip(), static_cast<int16_t>(site_.ip + offset));
    a_.add(DONE, ran);
    a_.mov(x86::rsi, reinterpret_cast<uint64_t>(new_slot()));
    a_.jmp(x86::qword_ptr(x86::rsi, offsetof(Slot, code)));
    cold_.push_back([this, other_cs, offset, ran] {
      a_.bind(other_cs);
      a_.add(ip(), static_cast<int16_t>(offset));
      a_.add(DONE, ran);
      a_.jmp(to_lookup_);
    });
  }

  // ---- inlined ops ----
  template <typename Writer>
  friend bool translation::write_inlined(Writer&, const Op&);
  bool inline_op(const Op& op) { return write_inlined(*this, op); }
  void jump_near(const Op& op) { exit_to(static_cast<uint16_t>(op.next + op.imm), i_ + 1); }

  // r/m as the op's ModR/M names it; memory at edx once address() ran.
  Mem rm(const Op& op, bool w) const { return op.ea == EA_REGISTER ? reg(w, op.rm) : memory(w); }
  Mem place(const Op& op, bool w, Operand o) const {
    switch (o) {
      case Operand::RM: return rm(op, w);
      case Operand::REG: return reg(w, op.reg);
      default: return reg(w, AX);
    }
  }
  void fetch(const Gp& to, const Op& op, bool w, Operand o) {
    if (o == Operand::IMM) a_.mov(to, op.imm & (w ? 0xFFFFu : 0xFFu));
    else load(to, place(op, w, o), w);
  }

  void alu(const Op& op, unsigned operation, bool w, Operand dest, Operand src) {
    bool m = op.ea != EA_REGISTER && (dest == Operand::RM || src == Operand::RM);
    bool stores = operation != ALU_CMP && operation != ALU_TEST;
    if (m) memory_operand(op, w, stores && dest == Operand::RM, slow_path());
    Gp a = x86::r8d, b = x86::r9d, res = x86::r10d;
    fetch(a, op, w, dest);
    fetch(b, op, w, src);
    a_.mov(res, a);
    FlagSource source = FlagSource::LOGIC;
    switch (operation) {
      case ALU_ADD: a_.add(res, b); source = FlagSource::ADD; break;
      case ALU_SUB: case ALU_CMP: a_.sub(res, b); source = FlagSource::SUB; break;
      case ALU_OR: a_.or_(res, b); break;
      case ALU_XOR: a_.xor_(res, b); break;
      default: a_.and_(res, b); break;
    }
    if (live_[i_]) record(source, w, a, b, res);
    if (stores) a_.mov(place(op, w, dest), low(res, w));
    known_ = !live_[i_]               ? Known::NOTHING
             : source == FlagSource::ADD ? Known::ADD
             : source == FlagSource::SUB ? Known::SUB
                                         : Known::LOGIC;
    known_wide_ = w;
    host_flags_ = next_is_jump();
    if (!host_flags_) return;
    // The host's flags of the same operation at the same width are the
    // 8086's for every condition a jump tests.
    if (source == FlagSource::ADD) {
      a_.mov(x86::r11d, a);
      a_.add(low(x86::r11d, w), low(b, w));
    } else if (source == FlagSource::SUB) {
      a_.cmp(low(a, w), low(b, w));
    } else {
      a_.test(low(res, w), low(res, w));
    }
    carry_in_host_ = true;
  }

  void move(const Op& op, bool w, Operand dest, Operand src) {
    bool m = op.ea != EA_REGISTER && (dest == Operand::RM || src == Operand::RM);
    if (m) memory_operand(op, w, dest == Operand::RM, slow_path());
    if (src == Operand::IMM) {
      a_.mov(place(op, w, dest), immediate(op, w));
      return;
    }
    load(x86::r8d, place(op, w, src), w);
    a_.mov(place(op, w, dest), low(x86::r8d, w));
  }

  // The immediate as a store of its width takes it.
  static Imm immediate(const Op& op, bool w) {
    return w ? Imm(static_cast<int16_t>(op.imm)) : Imm(static_cast<int8_t>(op.imm));
  }

  void lea(const Op& op) {
    if (op.ea == EA_REGISTER) {
      a_.movzx(x86::eax, reg16(op.rm));
    } else if (op.ea == EA_DIRECT) {
      a_.mov(x86::eax, op.disp);
    } else {
      uint8_t first = op.base != NO_REG ? op.base : op.index;
      a_.movzx(x86::eax, reg16(first));
      if (op.base != NO_REG && op.index != NO_REG) a_.add(x86::ax, reg16(op.index));
      if (op.disp != 0) a_.add(x86::ax, static_cast<int16_t>(op.disp));
    }
    a_.mov(reg16(op.reg), x86::ax);
  }

  // LES and LDS from memory: the offset, then the segment after it.
  void load_far_pointer(const Op& op, uint8_t seg) {
    Label slow = slow_path();
    address(op);
    a_.cmp(x86::eax, 0xFFFC);
    a_.ja(slow);  // the pointer wraps at the end of its segment
    a_.cmp(x86::edx, ADDRESS_MASK - 3);
    a_.ja(slow);  // or of memory
    a_.movzx(x86::r8d, x86::word_ptr(MEM, x86::rdx));
    a_.movzx(x86::r9d, x86::word_ptr(MEM, x86::rdx, 0, 2));
    a_.mov(reg16(op.reg), x86::r8w);
    a_.mov(sreg(seg), x86::r9w);
  }

  // INC/DEC r16: CF as it was, brought into the record's carry.
  void step(const Op& op, bool up) {
    switch (known_) {
      case Known::ADD: case Known::SUB:
        a_.mov(x86::eax, x86::dword_ptr(STATE, at_.res));
        a_.shr(x86::eax, known_wide_ ? 16 : 8);
        a_.and_(x86::eax, 1);
        a_.mov(x86::byte_ptr(STATE, at_.carry), x86::al);
        break;
      case Known::LOGIC: a_.mov(x86::byte_ptr(STATE, at_.carry), 0); break;
      case Known::KEPT_CARRY: break;
      default:
        a_.mov(x86::rdi, STATE);
        a_.mov(x86::rax, reinterpret_cast<uint64_t>(&keep_carry));
        a_.call(x86::rax);
        break;
    }
    Gp a = x86::r8d, one = x86::r9d, res = x86::r10d;
    a_.movzx(a, reg16(op.reg));
    a_.mov(one, 1);
    a_.lea(res, x86::ptr(a.r64(), up ? 1 : -1));
    record(up ? FlagSource::INC : FlagSource::DEC, true, a, one, res);
    a_.mov(reg16(op.reg), res.r16());
    known_ = Known::KEPT_CARRY;
    host_flags_ = next_is_jump();
    if (host_flags_) {
      if (up) a_.inc(a.r16());
      else a_.dec(a.r16());
      carry_in_host_ = false;
    }
  }

  // SHL, SHR and SAR by 1.
  void shift_by_one(const Op& op, bool w, bool m) {
    if (m) memory_operand(op, w, true, slow_path());
    Gp x = x86::r8d, res = x86::r10d;
    load(x, rm(op, w), w);
    uint32_t sign = w ? 0x8000 : 0x80;
    a_.mov(res, x);
    a_.mov(x86::ecx, x);
    if (op.reg == 4) {  // SHL: CF the bit out, OF whether the sign changed
      a_.shl(res, 1);
      a_.and_(res, w ? 0xFFFF : 0xFF);
      a_.shr(x86::ecx, w ? 15 : 7);
      a_.mov(x86::esi, res);
      a_.shr(x86::esi, w ? 15 : 7);
      a_.xor_(x86::esi, x86::ecx);
    } else {
      a_.shr(res, 1);
      if (op.reg == 7) {
        a_.mov(x86::esi, x);
        a_.and_(x86::esi, sign);
        a_.or_(res, x86::esi);
        a_.xor_(x86::esi, x86::esi);  // SAR: OF clear
      } else {
        a_.mov(x86::esi, x);  // SHR: OF the sign before
        a_.shr(x86::esi, w ? 15 : 7);
      }
      a_.and_(x86::ecx, 1);
    }
    if (live_[i_]) {
      a_.mov(x86::byte_ptr(STATE, at_.kind), static_cast<unsigned>(FlagSource::SHIFT) * 2 + w);
      a_.mov(x86::dword_ptr(STATE, at_.res), res);
      a_.mov(x86::byte_ptr(STATE, at_.carry), x86::cl);
      a_.mov(x86::dword_ptr(STATE, at_.b), x86::esi);
    }
    a_.mov(rm(op, w), low(res, w));
    known_ = live_[i_] ? Known::KEPT_CARRY : Known::NOTHING;
    host_flags_ = false;
  }

  // ---- the stack ----
  // edx: the linear address of SS:ecx; eax the offset.
  void stack_address() {
    a_.mov(x86::eax, x86::ecx);
    linear_of(SS);
  }

  // Pushes the word `value` gives into r9w; guards before anything changes.
  void push_word(const std::function<void()>& value, const Label& slow) {
    a_.movzx(x86::ecx, reg16(SP));
    a_.cmp(x86::ecx, 2);
    a_.jb(slow);  // the stack would wrap: the handler knows whether that stops
    a_.sub(x86::ecx, 2);
    stack_address();
    a_.cmp(x86::edx, ADDRESS_MASK);
    a_.je(slow);
    guard_store(true, slow);
    a_.mov(reg16(SP), x86::ax);
    value();
    a_.mov(x86::word_ptr(MEM, x86::rdx), x86::r9w);
  }

  // Pops a word into r9d, SP moved past it and `more` bytes.
  void pop_word(const Label& slow, uint16_t more) {
    a_.movzx(x86::ecx, reg16(SP));
    stack_address();
    guard_word(slow);
    a_.movzx(x86::r9d, x86::word_ptr(MEM, x86::rdx));
    a_.add(x86::eax, 2 + more);
    a_.mov(reg16(SP), x86::ax);
  }

  void push_reg(const Op& op) {
    push_word([&] { a_.movzx(x86::r9d, reg16(op.reg)); }, slow_path());
  }

  void pop_reg(const Op& op) {
    pop_word(slow_path(), 0);
    a_.mov(reg16(op.reg), x86::r9w);
  }

  void call_near(const Op& op) {
    Label slow = slow_path();
    push_word([&] {
      a_.movzx(x86::r9d, ip());
      a_.add(x86::r9d, op.next);
    }, slow);
    exit_to(static_cast<uint16_t>(op.next + op.imm), i_ + 1);
  }

  // A return goes straight to the code its slot holds when it returns to
  // the ip that code is for, in the CS the block was translated with.
  void ret_near(uint16_t more) {
    pop_word(slow_path(), more);
    a_.mov(ip(), x86::r9w);
    a_.add(DONE, i_ + 1);
    a_.cmp(sreg(CS), static_cast<int16_t>(site_.cs));
    a_.jne(to_lookup_);
    a_.mov(x86::rsi, reinterpret_cast<uint64_t>(new_slot()));
    a_.cmp(x86::r9, x86::qword_ptr(x86::rsi, offsetof(Slot, ip)));
    a_.jne(to_lookup_slot_);
    a_.jmp(x86::qword_ptr(x86::rsi, offsetof(Slot, code)));
  }

  // ---- conditional jumps ----
  // A jump right after an op that set the host's flags for it reads them
  // there; the op's slow path goes to the jump that reads the lazy flags.
  bool fused_jump(const Op& op) {
    if (op.opcode < 0x60 || op.opcode > 0x7F || !host_flags_) return false;
    unsigned cc = op.opcode & 0xF;
    bool reads_carry = (cc >> 1) == 1 || (cc >> 1) == 3;
    return !reads_carry || carry_in_host_;
  }

  void jump(const Op& op) {
    unsigned cc = op.opcode & 0xF;
    Label taken = a_.newLabel();
    uint16_t offset = static_cast<uint16_t>(op.next + op.imm);
    uint32_t ran = i_ + 1;
    if (fused_jump(op)) {
      a_.j(static_cast<x86::CondCode>(cc), taken);
      Label resume = resume_;
      Label previous = before_fused_;
      cold_.push_back([this, previous, taken, resume, cc] {
        a_.bind(previous);
        test_lazily(cc);
        a_.jnz(taken);
        a_.jmp(resume);
      });
    } else {
      test_lazily(cc);
      a_.jnz(taken);
    }
    cold_.push_back([this, taken, offset, ran] {
      a_.bind(taken);
      exit_to(offset, ran);
    });
    host_flags_ = false;
  }

  void test_lazily(unsigned cc) {
    a_.mov(x86::rdi, STATE);
    a_.mov(x86::esi, cc);
    a_.mov(x86::rax, reinterpret_cast<uint64_t>(&jump_taken));
    a_.call(x86::rax);
    a_.test(x86::al, x86::al);
  }

  x86::Assembler& a_;
  const Layout& at_;
  const void* lookup_;
  const Site& site_;
  uint32_t slots_used_ = 0;
  Op* handed_;
  const Op* ops_;
  uint32_t n_;
  uint32_t i_ = 0;
  Label to_lookup_, to_lookup_slot_, resume_, before_fused_;
  Known known_ = Known::NOTHING;
  bool known_wide_ = false;
  bool host_flags_ = false;
  bool carry_in_host_ = false;
  std::vector<std::function<void()>> cold_;
  std::vector<bool> live_;  // per op: whether the flags it leaves are read
};

}  // namespace

// One block's host code and the ops it hands over.
struct Translation {
  const void* code = nullptr;
  size_t size = 0;
  std::unique_ptr<Op[]> handed;
  std::unique_ptr<Slot[]> slots;
};

struct Recompiler::Impl {
  JitRuntime runtime;
  using Entry = uint64_t (*)(State*, const void*, uint64_t);
  Entry entry = nullptr;
  const void* lookup = nullptr;
  const State* made_for = nullptr;  // the State the shared routines read
  uint64_t drops = 0;               // the cache's drops() the translations were made in
  std::vector<Translation> kept;
  size_t bytes = 0;

  Layout at;                        // of made_for

  bool prepare(State& s);
  // Prepared for a run from the run loop: shared routines made, all code
  // released when every block was dropped since (the code of a block
  // dropped alone stays until the limit drops it all), run control as
  // translated code needs it.
  bool ready(State& s);
  Label write_shared(x86::Assembler& a, const State& s);
  // Host code of what `write` emits (null if asmjit fails) and its size;
  // `mark` the offset of the label it returns.
  const void* assemble(const std::function<Label(x86::Assembler&)>& write, uint64_t& mark, size_t& size);
  void release_all();
  void drop_all(State& s);  // and the blocks forget their code
  Translation translate(const Op* ops, uint32_t n, const Block* record, const State& s);
  void release(Translation& t) { runtime.release(const_cast<void*>(t.code)); }
};

// The entry routine and the lookup that every block ends in.
bool Recompiler::Impl::prepare(State& s) {
  if (made_for == &s) return entry != nullptr;
  made_for = &s;
  at = Layout(s);
  uint64_t lookup_offset = 0;
  size_t size = 0;
  const void* code = assemble([&](x86::Assembler& a) { return write_shared(a, s); }, lookup_offset, size);
  if (!code) return false;
  entry = reinterpret_cast<Entry>(const_cast<void*>(code));
  lookup = static_cast<const char*>(code) + lookup_offset;
  return true;
}

// Returns the label of the lookup.
Label Recompiler::Impl::write_shared(x86::Assembler& a, const State& s) {
  // uint64_t entry(State* s, const void* code, uint64_t budget): the
  // instructions executed.
  Label lookup = a.newLabel();
  for (const Gp& r : {x86::rbx, x86::rbp, x86::r12, x86::r13, x86::r14, x86::r15}) a.push(r);
  a.mov(STATE, x86::rdi);
  a.lea(MEM, x86::ptr(x86::rdi, at.mem));
  a.xor_(DONE.r32(), DONE.r32());
  a.mov(BUDGET, x86::rdx);
  a.mov(CODE_BITS, reinterpret_cast<uint64_t>(s.cache.code_bitmap()));
  a.mov(x86::rax, x86::rsi);
  a.xor_(x86::esi, x86::esi);  // no slot to fill in
  a.call(x86::rax);
  a.mov(x86::rax, DONE);
  for (const Gp& r : {x86::r15, x86::r14, x86::r13, x86::r12, x86::rbp, x86::rbx}) a.pop(r);
  a.ret();

  // The lookup (rsi: the slot of the exit that came here, or 0): the
  // translated block at CS:ip, else back to the entry routine (the block's
  // heat grows when it is decoded but not translated).
  Label out = a.newLabel(), cold = a.newLabel();
  a.bind(lookup);
  a.cmp(x86::byte_ptr(STATE, at.stopped), 0);
  a.jne(out);
  a.movzx(x86::eax, x86::word_ptr(STATE, at.sr + 2 * CS));
  a.shl(x86::eax, 4);
  a.movzx(x86::ecx, x86::word_ptr(STATE, at.ip));
  a.add(x86::eax, x86::ecx);
  a.and_(x86::eax, ADDRESS_MASK);
  a.mov(x86::rdx, reinterpret_cast<uint64_t>(s.cache.index_table()));
  a.mov(x86::eax, x86::dword_ptr(x86::rdx, x86::rax, 2));
  a.test(x86::eax, x86::eax);
  a.jz(out);
  a.sub(x86::eax, 1);
  a.shl(x86::rax, 5);
  a.mov(x86::rdx, reinterpret_cast<uint64_t>(s.cache.block_table()));
  a.add(x86::rdx, x86::rax);
  a.movzx(x86::eax, x86::word_ptr(x86::rdx, offsetof(Block, bytes)));
  a.add(x86::eax, x86::ecx);
  a.cmp(x86::eax, 0x10000);
  a.ja(out);  // its bytes would wrap at the end of the segment from this ip
  a.mov(x86::rax, x86::qword_ptr(x86::rdx, offsetof(Block, code)));
  a.test(x86::rax, x86::rax);
  a.jz(cold);
  a.mov(x86::byte_ptr(STATE, at.leave), STAY);
  Label go = a.newLabel();
  a.test(x86::rsi, x86::rsi);
  a.jz(go);
  a.mov(x86::qword_ptr(x86::rsi, offsetof(Slot, code)), x86::rax);  // the exit goes there straight from now on
  a.mov(x86::qword_ptr(x86::rsi, offsetof(Slot, ip)), x86::rcx);
  a.bind(go);
  a.jmp(x86::rax);
  a.bind(cold);
  a.add(x86::dword_ptr(x86::rdx, offsetof(Block, heat)), 1);
  a.bind(out);
  a.ret();
  return lookup;
}

const void* Recompiler::Impl::assemble(const std::function<Label(x86::Assembler&)>& write, uint64_t& mark,
                                       size_t& size) {
  CodeHolder holder;
  FailureFlag failure;
  holder.init(runtime.environment());
  holder.setErrorHandler(&failure);
  x86::Assembler a(&holder);
  Label label = write(a);
  void* code = nullptr;
  if (failure.failed || runtime.add(&code, &holder) != kErrorOk) return nullptr;
  mark = holder.labelOffset(label);
  size = holder.codeSize();
  return code;
}

void Recompiler::Impl::release_all() {
  for (Translation& t : kept) release(t);
  kept.clear();
  bytes = 0;
}

void Recompiler::Impl::drop_all(State& s) {
  release_all();
  s.cache.forget_translations();
}

Translation Recompiler::Impl::translate(const Op* ops, uint32_t n, const Block* record, const State& s) {
  Translation t;
  t.handed.reset(new Op[2 * n + 1]);
  t.slots.reset(new Slot[BlockWriter::exits(n)]);
  Site site{record, s.sr[CS], s.ip, t.slots.get()};
  uint64_t entry = 0;
  t.code = assemble([&](x86::Assembler& a) { return BlockWriter(a, at, lookup, site, t.handed.get(), ops, n).write(); },
                    entry, t.size);
  if (t.code && entry != 0) {  // the entry is where the code begins
    release(t);
    t.code = nullptr;
  }
  return t;
}

const bool Recompiler::AVAILABLE = true;

Recompiler::Recompiler()
    : impl_(std::make_unique<Impl>()), threshold_(threshold_from_environment(DEFAULT_THRESHOLD)) {}
Recompiler::~Recompiler() = default;

bool Recompiler::Impl::ready(State& s) {
  if (!prepare(s)) return false;
  if (drops != s.cache.drops()) {  // every block was dropped: their code is out of reach
    release_all();
    drops = s.cache.drops();
  }
  prepare_run_control(s);
  return true;
}

bool Recompiler::run(State& s, Block& b, const Op* first, uint32_t count, uint64_t budget, uint64_t& done) {
  Impl& j = *impl_;
  if (!j.ready(s)) return false;
  if (!b.code) {
    if (j.bytes > code_limit_) j.drop_all(s);
    Translation t = j.translate(first, count, &b, s);
    if (!t.code) {
      b.heat = 0;
      return false;
    }
    b.code = t.code;
    j.bytes += t.size;
    j.kept.push_back(std::move(t));
    ++translations_;
  }
  done = j.entry(&s, b.code, budget);  // each block takes its instructions off on entry
  return true;
}

bool Recompiler::run_head(State& s, const Op* first, uint64_t budget, uint64_t& done) {
  Impl& j = *impl_;
  if (!j.ready(s)) return false;
  Translation head = j.translate(first, static_cast<uint32_t>(budget), nullptr, s);
  if (!head.code) return false;
  done = j.entry(&s, head.code, budget);
  j.release(head);
  return true;
}

}  // namespace cpu8086
