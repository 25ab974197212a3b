// Decoding by the opcode table (opcodes.h): prefixes, then the row of the
// opcode byte says what follows it and which entry runs the instruction.
#include "cpu8086/decoder.h"

#include "cpu8086/opcodes.h"
#include "cpu8086/superinstructions.h"
#if CPU8086_SWITCHED_DISPATCH
#include "cpu8086/dispatch_cases.h"
#endif

namespace cpu8086 {

namespace {

// The table is whole: every row but a prefix has entries, each with a
// handler, and only rows with a ModR/M byte choose among several.
constexpr bool table_is_whole() {
  for (const Row& row : OPCODES) {
    if (is_prefix(row.operands) != (row.entries == nullptr)) return false;
    if (!row.entries) continue;
    if (!has_modrm(row.operands) && row.select != Select::ONLY) return false;
    for (uint32_t i = 0; i < entries_of(row.select); ++i)
      if (!row.entries[i].fn) return false;
  }
  return true;
}
static_assert(table_is_whole());

// More prefixes than this in a row are taken as an instruction of their own
// that does nothing, so that an op's length fits its byte.
constexpr unsigned MAX_PREFIXES = 14;
constexpr uint8_t NOP_CODE = 0x90;

// A cursor over the instruction's bytes. Each read moves it on, so decode() must ask for prefixes,
// opcode, ModR/M, displacement and immediates in the order they are encoded; length() then gives
// the instruction's size, prefixes included.
class Reader {
 public:
  Reader(const State& s, uint16_t cs, uint16_t ip) : s_(s), cs_(cs), ip_(ip) {}
  // The cast wraps the offset inside the segment before the linear address is formed: with cs
  // 1000h and ip FFFFh the first byte comes from 1FFFFh and the second from 10000h.
  uint8_t byte() { return s_.mem[linear(cs_, static_cast<uint16_t>(ip_ + length_++))]; }
  uint16_t word() {
    // The low byte needs its own statement: C++ does not fix which operand of | is evaluated
    // first, so two byte() calls in one expression could swap the halves.
    uint16_t lo = byte();
    return static_cast<uint16_t>(lo | byte() << 8);
  }
  // Widens with the sign, so FEh becomes FFFEh and adding it modulo 64 KB subtracts 2.
  uint16_t signed_byte() { return static_cast<uint16_t>(static_cast<int8_t>(byte())); }
  unsigned length() const { return length_; }

 private:
  const State& s_;
  uint16_t cs_, ip_;
  unsigned length_ = 0;
};

// Reads ModR/M and its displacement into op; `segment` is the override, or
// 0xFF for none.
void read_modrm(Reader& in, Op& op, uint8_t segment) {
  uint8_t modrm = in.byte();
  uint8_t mod = modrm >> 6;
  op.reg = (modrm >> 3) & 7;
  op.rm = modrm & 7;
  // A register operand has no displacement bytes. op.seg keeps the value decode() gave it, which
  // the far jump and call through a register still use.
  if (mod == 3) {
    op.ea = EA_REGISTER;
    return;
  }
  static const uint8_t BASE[8] = {BX, BX, BP, BP, NO_REG, NO_REG, BP, BX};
  static const uint8_t INDEX[8] = {SI, DI, SI, DI, SI, DI, NO_REG, NO_REG};
  // This encoding means a bare 16-bit address, not [BP], and so defaults to DS. A plain [BP] has
  // to be written with mod 1 and a zero displacement.
  if (mod == 0 && op.rm == 6) {
    op.ea = EA_DIRECT;
    op.disp = in.word();
  } else {
    op.ea = op.rm;
    op.base = BASE[op.rm];
    op.index = INDEX[op.rm];
    op.disp = mod == 1 ? in.signed_byte() : mod == 2 ? in.word() : 0;
  }
  // Forms 2, 3 and 6 are the ones with BP in them; they address the stack segment unless a prefix
  // overrides it.
  bool stack_based = op.ea == 2 || op.ea == 3 || op.ea == 6;
  op.seg = segment != 0xFF ? segment : static_cast<uint8_t>(stack_based ? SS : DS);
}

// The bytes after the opcode (and its ModR/M byte) that the row names.
void read_operands(Reader& in, Op& op, Operands operands) {
  switch (operands) {
    case Operands::IMM8: case Operands::MODRM_IMM8: op.imm = in.byte(); break;
    case Operands::IMM16: case Operands::MODRM_IMM16: op.imm = in.word(); break;
    case Operands::REL8: case Operands::MODRM_SIMM8: op.imm = in.signed_byte(); break;
    case Operands::VECTOR_3: op.imm = 3; break;
    case Operands::FAR:
      op.imm = in.word();
      op.imm2 = in.word();
      break;
    case Operands::ADDRESS:
      op.ea = EA_DIRECT;
      op.disp = in.word();
      break;
    case Operands::MODRM_TEST_IMM8: if (op.reg < 2) op.imm = in.byte(); break;
    case Operands::MODRM_TEST_IMM16: if (op.reg < 2) op.imm = in.word(); break;
    default: break;
  }
}

unsigned entry_index(Op& op, Select select) {
  unsigned m = op.ea != EA_REGISTER;
  switch (select) {
    case Select::ONLY: return 0;
    case Select::BY_M: return m;
    case Select::BY_REG_M: return op.reg * 2u + m;
    default: op.reg &= 3; return op.reg * 2u + m;
  }
}

void set_entry(Op& op, uint8_t code, unsigned index) {
  op.fn = OPCODES[code].entries[index].fn;
#if CPU8086_SWITCHED_DISPATCH
  op.id = static_cast<uint16_t>(CASES.first[code] + index);
#endif
}

}  // namespace

bool is_prefix(uint8_t byte) { return is_prefix(OPCODES[byte].operands); }

Leaves decode(const State& s, uint16_t cs, uint16_t ip, Op& op) {
  Reader in(s, cs, ip);
  uint8_t segment = 0xFF;
  uint8_t code = 0;
  op = Op{};
  for (unsigned prefixes = 0;; ++prefixes) {
    if (prefixes == MAX_PREFIXES) {
      set_entry(op, NOP_CODE, 0);
      op.opcode = NOP_CODE;  // what the op runs, for those that read it (the recompiler)
      op.len = static_cast<uint8_t>(in.length());
      return Leaves::NEVER;
    }
    code = in.byte();
    const Row& row = OPCODES[code];
    if (row.operands == Operands::SEGMENT_PREFIX) segment = row.reg;
    else if (row.operands == Operands::REPEAT_PREFIX) op.rep = code;
    else if (row.operands != Operands::LOCK_PREFIX) break;
  }
  const Row& row = OPCODES[code];
  op.opcode = code;
  op.seg = segment != 0xFF ? segment : static_cast<uint8_t>(DS);
  op.reg = row.reg;
  if (has_modrm(row.operands)) read_modrm(in, op, segment);
  read_operands(in, op, row.operands);
  unsigned index = entry_index(op, row.select);
  set_entry(op, code, index);
  op.len = static_cast<uint8_t>(in.length());
  return row.entries[index].leaves;
}

namespace {

bool makes(const Superinstruction& group, const Op* ops, uint32_t left) {
  if (group.size > left) return false;
  for (uint32_t i = 0; i < group.size; ++i)
    if (!fits(group.parts[i], ops[i])) return false;
  return true;
}

// The superinstructions that may begin with an instruction of each opcode
// byte, in the table's order: those whose first part is one of the row's
// entries. So a block is fused at the cost of a look or two per op, which a
// program that keeps changing its code pays at every decode.
struct Starts {
  static constexpr uint32_t MAX = 1024;
  uint16_t first[257] = {};  // opcode c: list[first[c]] up to list[first[c + 1]]
  uint8_t list[MAX] = {};
};

constexpr bool may_begin(const Superinstruction& group, const Row& row) {
  if (!row.entries) return false;
  for (uint32_t i = 0; i < entries_of(row.select); ++i)
    if (row.entries[i].fn == group.parts[0].fn) return true;
  return false;
}

constexpr Starts find_starts() {
  Starts starts;
  uint32_t used = 0;
  for (unsigned code = 0; code < 256; ++code) {
    starts.first[code] = static_cast<uint16_t>(used);
    for (uint32_t g = 0; g < SUPERINSTRUCTION_COUNT; ++g)
      if (may_begin(SUPERINSTRUCTIONS[g], OPCODES[code])) starts.list[used++] = static_cast<uint8_t>(g);
  }
  starts.first[256] = static_cast<uint16_t>(used);
  return starts;
}

constexpr Starts STARTS = find_starts();
static_assert(SUPERINSTRUCTION_COUNT <= 256 && STARTS.first[256] <= Starts::MAX);

// The first superinstruction that the ops from `ops` make, or null.
const Superinstruction* group_at(const Op* ops, uint32_t left) {
  unsigned code = ops[0].opcode;
  for (uint32_t k = STARTS.first[code]; k < STARTS.first[code + 1]; ++k) {
    const Superinstruction& group = SUPERINSTRUCTIONS[STARTS.list[k]];
    if (makes(group, ops, left)) return &group;
  }
  return nullptr;
}

}  // namespace

void fuse_block(Op* ops, uint32_t count) {
  for (uint32_t i = 0; i < count;) {
    const Superinstruction* group = group_at(ops + i, count - i);
    if (!group) {
      ++i;
      continue;
    }
    ops[i].fn = group->fn;
    ops[i].group = static_cast<uint8_t>(group->size - 1);
#if CPU8086_SWITCHED_DISPATCH
    ops[i].id = static_cast<uint16_t>(CASES.first_group + (group - SUPERINSTRUCTIONS));
#endif
    i += group->size;
  }
}

void ungroup(Op& op) {
  if (op.group == 0) return;
  const Superinstruction* group = SUPERINSTRUCTIONS;
  while (group->fn != op.fn) ++group;
  op.fn = group->parts[0].fn;
  op.group = 0;
#if CPU8086_SWITCHED_DISPATCH
  uint16_t id = 0;
  while (CASES.at[id] != op.fn) ++id;
  op.id = id;
#endif
}

namespace {

Op run_control_op(Handler fn, [[maybe_unused]] uint16_t id) {
  Op op;
  op.fn = fn;
#if CPU8086_SWITCHED_DISPATCH
  op.id = id;
#endif
  return op;
}

#if !CPU8086_SWITCHED_DISPATCH
constexpr uint16_t FALL_OUT_CASE = 0, BREAK_CASE = 0, COUNT_CASE = 0;
#endif

}  // namespace

Op exit_op(uint32_t bytes) {
  Op op = run_control_op(fall_out, FALL_OUT_CASE);
  op.next = static_cast<uint16_t>(bytes);
  return op;
}

Op break_op() { return run_control_op(break_before, BREAK_CASE); }

Op count_op(uint16_t arena_index) {
  Op op = run_control_op(count_entry, COUNT_CASE);
  op.imm = arena_index;
  return op;
}

}  // namespace cpu8086
