/*
 * Turns one checked instruction or data definition into its 8086 bytes. encode_instruction writes
 * the segment override, if there is one, and encode_body then picks a function by the
 * instruction's form; that function chooses the opcode and, where an operand needs it, has
 * put_modrm add the addressing byte and displacement. Label addresses come in through a callback,
 * so the same path serves both for measuring, with every label at 0, and for the final encoding.
 * The only lasting state is constant tables. They are read with at(), so a name they lack throws
 * std::out_of_range and not Refusal: the operands must have been checked first.
 */
#include "vasm/machine_code.h"

#include <map>

#include "dialect/refusal.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- registers, addresses, constants ------------------------------------------

// The register number in the reg and r/m fields: AL..BH, AX..DI, ES..DS.
int register_number(const std::string& name) {
  // The numbers repeat between the classes: al, ax and es are all 0. The opcode the caller chooses
  // decides which class the number means.
  static const std::map<std::string, int> numbers = {
      {"al", 0}, {"cl", 1}, {"dl", 2}, {"bl", 3}, {"ah", 4}, {"ch", 5}, {"dh", 6}, {"bh", 7},
      {"ax", 0}, {"cx", 1}, {"dx", 2}, {"bx", 3}, {"sp", 4}, {"bp", 5}, {"si", 6}, {"di", 7},
      {"es", 0}, {"cs", 1}, {"ss", 2}, {"ds", 3},
  };
  return numbers.at(name);
}

// The prefixes are 0x26 plus 8 times the segment register's number, so ds, number 3, gives 0x3E.
uint8_t segment_prefix(const std::string& segment) {
  static const std::map<std::string, uint8_t> prefixes = {{"es", 0x26}, {"cs", 0x2E}, {"ss", 0x36}, {"ds", 0x3E}};
  return prefixes.at(segment);
}

bool fits_signed_byte(int32_t value) { return value >= -128 && value <= 127; }

// Low byte first. Bits above the word are dropped, so a negative distance cast to unsigned comes
// out in two's complement: -3 gives FD FF.
void put_word(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void put_value(Bytes& out, uint32_t value, int width) {
  if (width == 1) out.push_back(static_cast<uint8_t>(value & 0xFF));
  else put_word(out, value);
}

// The value of an immediate at its width: a label's address plus the
// constant, or the constant alone, reduced modulo the width.
uint32_t immediate_value(const Operand& op, int width, const LabelAddress& label_address) {
  // Summed in 64 bits and masked last, so that a negative constant works with or without a label:
  // -1 gives 0xFFFF as a word, and a label at 0x100 with -1 gives 0x00FF.
  int64_t value = op.value;
  if (!op.label.empty()) value += label_address(op.label);
  uint32_t mask = width == 1 ? 0xFF : 0xFFFF;
  return static_cast<uint32_t>(value) & mask;
}

// A word constant that nasm writes as a sign-extended byte.
bool is_short_constant(const Operand& op, uint32_t value) {
  // `value` is already reduced to a word, so the cast brings its sign back: 0xFFFF is -1 and fits,
  // 0x0080 is 128 and does not. An operand with a label never counts as short, even at a small
  // address; otherwise the length would depend on where the label stands, and instruction_length,
  // which puts every label at 0, would measure it wrongly.
  return op.label.empty() && fits_signed_byte(static_cast<int16_t>(value));
}

bool is_plain_address(const Operand& op) {
  return op.kind == OperandKind::MEMORY && op.base.empty() && op.index.empty();
}

// The r/m field for a base and index pair.
int memory_rm(const Operand& op) {
  // Needs a base or an index: a plain address would fall through to 5, the code for di, so
  // put_modrm handles it first.
  if (op.base == "bx") return op.index == "si" ? 0 : op.index == "di" ? 1 : 7;
  if (op.base == "bp") return op.index == "si" ? 2 : op.index == "di" ? 3 : 6;
  return op.index == "si" ? 4 : 5;
}

// The mod-reg-r/m byte with its displacement, for a register or memory
// operand in r/m and `reg` in the reg field.
void put_modrm(Bytes& out, int reg, const Operand& rm) {
  if (rm.kind == OperandKind::REGISTER) {
    // The top bits 11 say that r/m is a register: reg 3 with cx gives 0xC0 | 0x18 | 1 = 0xD9.
    out.push_back(static_cast<uint8_t>(0xC0 | reg << 3 | register_number(rm.reg)));
    return;
  }
  if (is_plain_address(rm)) {
    // Mode 00 with r/m 6 means a bare 16-bit address, which takes a full word however small the
    // address is.
    out.push_back(static_cast<uint8_t>(reg << 3 | 6));
    put_word(out, rm.displacement);
    return;
  }
  int rm_field = memory_rm(rm);
  // Taken as signed so that a displacement of 0xFFFE counts as -2 and needs only the byte FE.
  int16_t displacement = static_cast<int16_t>(rm.displacement);
  // bp alone has r/m 6, which in mode 00 would be read as a bare address. So [bp] is written with
  // an explicit zero byte: 46 00 when reg is 0.
  bool bp_alone = rm.base == "bp" && rm.index.empty();
  if (displacement == 0 && !bp_alone) {
    out.push_back(static_cast<uint8_t>(reg << 3 | rm_field));
  } else if (fits_signed_byte(displacement)) {
    out.push_back(static_cast<uint8_t>(0x40 | reg << 3 | rm_field));
    out.push_back(static_cast<uint8_t>(displacement & 0xFF));
  } else {
    out.push_back(static_cast<uint8_t>(0x80 | reg << 3 | rm_field));
    put_word(out, rm.displacement);
  }
}

// The override prefix of the memory operand among `ops`, if it names one.
void put_segment_prefix(Bytes& out, const std::vector<Operand>& ops) {
  for (const Operand& op : ops)
    if (op.kind == OperandKind::MEMORY && !op.segment.empty()) out.push_back(segment_prefix(op.segment));
}

// opcode, then the mod-reg-r/m of `rm` with `reg`.
Bytes with_modrm(uint8_t opcode, int reg, const Operand& rm) {
  Bytes out{opcode};
  put_modrm(out, reg, rm);
  return out;
}

// Each base opcode passed here is even, so adding 1 sets the low bit, which selects the word form.
uint8_t wide(uint8_t opcode, int width) { return static_cast<uint8_t>(width == 2 ? opcode + 1 : opcode); }

// ---- instruction forms -----------------------------------------------------------

const std::map<std::string, Bytes>& operandless_codes() {
  // aam and aad carry a second byte, 0x0A, the number base ten. The string instructions have one
  // byte each, and prefixed() relies on that when it takes only the first.
  static const std::map<std::string, Bytes> codes = {
      {"nop", {0x90}},   {"cbw", {0x98}},   {"cwd", {0x99}},   {"clc", {0xF8}},   {"stc", {0xF9}},
      {"cmc", {0xF5}},   {"cld", {0xFC}},   {"std", {0xFD}},   {"cli", {0xFA}},   {"sti", {0xFB}},
      {"hlt", {0xF4}},   {"lahf", {0x9F}},  {"sahf", {0x9E}},  {"pushf", {0x9C}}, {"popf", {0x9D}},
      {"movsb", {0xA4}}, {"movsw", {0xA5}}, {"cmpsb", {0xA6}}, {"cmpsw", {0xA7}}, {"scasb", {0xAE}},
      {"scasw", {0xAF}}, {"lodsb", {0xAC}}, {"lodsw", {0xAD}}, {"stosb", {0xAA}}, {"stosw", {0xAB}},
      {"xlatb", {0xD7}}, {"aaa", {0x37}},   {"aas", {0x3F}},   {"daa", {0x27}},   {"das", {0x2F}},
      {"aam", {0xD4, 0x0A}}, {"aad", {0xD5, 0x0A}}, {"into", {0xCE}}, {"iret", {0xCF}}, {"wait", {0x9B}},
  };
  return codes;
}

// The number of an operation in its group: the reg field of its group
// opcode, and for arithmetic also the row of its register forms.
int group_number(const std::string& mnemonic) {
  // The numbers mean something only together with a group opcode: 4 is "and" under 0x80, shl under
  // 0xD0 and mul under 0xF6. sal and shl are the same operation.
  static const std::map<std::string, int> numbers = {
      {"add", 0}, {"or", 1},  {"adc", 2},  {"sbb", 3},  {"and", 4},  {"sub", 5},  {"xor", 6},  {"cmp", 7},
      {"rol", 0}, {"ror", 1}, {"rcl", 2},  {"rcr", 3},  {"shl", 4},  {"sal", 4},  {"shr", 5},  {"sar", 7},
      {"inc", 0}, {"dec", 1}, {"not", 2},  {"neg", 3},  {"mul", 4},  {"imul", 5}, {"div", 6},  {"idiv", 7},
  };
  return numbers.at(mnemonic);
}

Bytes arithmetic(const Instruction& in, const LabelAddress& label_address) {
  const Operand& dst = in.operands[0];
  const Operand& src = in.operands[1];
  int n = group_number(in.mnemonic);
  // Each operation has a row of eight opcodes: +0 and +1 have the register as source, +2 and +3 as
  // destination, +4 and +5 take the accumulator and an immediate. For cmp the row is 0x38, so cmp
  // ax with a full word constant is 0x3D.
  uint8_t row = static_cast<uint8_t>(n * 8);
  if (src.kind == OperandKind::IMMEDIATE) {
    uint32_t value = immediate_value(src, in.width, label_address);
    Bytes out;
    // Tested before the accumulator form, and the order decides the bytes: add ax,5 becomes 83 C0
    // 05, while add ax,1234H becomes 05 34 12.
    if (in.width == 2 && is_short_constant(src, value)) {
      out = with_modrm(0x83, n, dst);
      put_value(out, value, 1);
      return out;
    }
    if (dst.is_reg("al") || dst.is_reg("ax")) out = {wide(row + 4, in.width)};
    else out = with_modrm(wide(0x80, in.width), n, dst);
    put_value(out, value, in.width);
    return out;
  }
  // Two registers take this form as well, with the source in the reg field: add ax,bx is 01 D8.
  // What is left for the next line is a memory source, with a register as destination.
  if (src.kind == OperandKind::REGISTER) return with_modrm(wide(row, in.width), register_number(src.reg), dst);
  return with_modrm(wide(row + 2, in.width), register_number(dst.reg), src);
}

Bytes move(const Instruction& in, const LabelAddress& label_address) {
  const Operand& dst = in.operands[0];
  const Operand& src = in.operands[1];
  // Segment registers must be sorted out first: ds and bx share number 3, so the general forms
  // below would silently encode another register. mov ds,ax is 8E D8.
  if (dst.is_sreg()) return with_modrm(0x8E, register_number(dst.reg), src);
  if (src.is_sreg()) return with_modrm(0x8C, register_number(src.reg), dst);
  if (src.kind == OperandKind::IMMEDIATE) {
    uint32_t value = immediate_value(src, in.width, label_address);
    Bytes out;
    // The opcode itself holds the register, and the constant keeps its full width even when small:
    // mov cx,5 is B9 05 00.
    if (dst.kind == OperandKind::REGISTER)
      out = {static_cast<uint8_t>((in.width == 2 ? 0xB8 : 0xB0) + register_number(dst.reg))};
    else out = with_modrm(wide(0xC6, in.width), 0, dst);
    put_value(out, value, in.width);
    return out;
  }
  // The short accumulator forms exist only for a plain address, so mov [200H],al is A2 00 02 but
  // mov ax,[bx] goes on to the mod-reg-r/m forms.
  bool accumulator_to_address = is_plain_address(dst) && (src.is_reg("al") || src.is_reg("ax"));
  bool address_to_accumulator = is_plain_address(src) && (dst.is_reg("al") || dst.is_reg("ax"));
  if (accumulator_to_address || address_to_accumulator) {
    Bytes out{wide(accumulator_to_address ? 0xA2 : 0xA0, in.width)};
    put_word(out, accumulator_to_address ? dst.displacement : src.displacement);
    return out;
  }
  if (src.kind == OperandKind::REGISTER) return with_modrm(wide(0x88, in.width), register_number(src.reg), dst);
  return with_modrm(wide(0x8A, in.width), register_number(dst.reg), src);
}

Bytes test(const Instruction& in, const LabelAddress& label_address) {
  const Operand& dst = in.operands[0];
  const Operand& src = in.operands[1];
  if (src.kind == OperandKind::IMMEDIATE) {
    Bytes out;
    // test has no sign-extended byte form, unlike the arithmetic above: test ax,1 is A9 01 00.
    if (dst.is_reg("al") || dst.is_reg("ax")) out = {wide(0xA8, in.width)};
    else out = with_modrm(wide(0xF6, in.width), 0, dst);
    put_value(out, immediate_value(src, in.width, label_address), in.width);
    return out;
  }
  // There is one opcode pair for both operand orders, so the register operand goes to reg wherever
  // it was written: test ax,[bx] and test [bx],ax are both 85 07. Of two registers the source is
  // taken.
  const Operand& reg = src.kind == OperandKind::REGISTER ? src : dst;
  const Operand& rm = src.kind == OperandKind::REGISTER ? dst : src;
  return with_modrm(wide(0x84, in.width), register_number(reg.reg), rm);
}

Bytes exchange(const Instruction& in) {
  const Operand& dst = in.operands[0];
  const Operand& src = in.operands[1];
  // With ax on either side and another word register, one byte is enough: xchg cx,ax is 91, and
  // xchg ax,ax is 90, the same byte as nop.
  if (dst.is_reg("ax") && src.is_reg16()) return {static_cast<uint8_t>(0x90 + register_number(src.reg))};
  if (src.is_reg("ax") && dst.is_reg16()) return {static_cast<uint8_t>(0x90 + register_number(dst.reg))};
  // Of two registers the destination goes into reg, the reverse of mov and test: xchg bx,cx is 87
  // D9.
  const Operand& reg = dst.kind == OperandKind::REGISTER ? dst : src;
  const Operand& rm = dst.kind == OperandKind::REGISTER ? src : dst;
  return with_modrm(wide(0x86, in.width), register_number(reg.reg), rm);
}

Bytes address_load(const Instruction& in) {
  uint8_t opcode = in.mnemonic == "lea" ? 0x8D : in.mnemonic == "lds" ? 0xC5 : 0xC4;
  return with_modrm(opcode, register_number(in.operands[0].reg), in.operands[1]);
}

Bytes unary(const Instruction& in) {
  const Operand& op = in.operands[0];
  int n = group_number(in.mnemonic);
  bool step = in.mnemonic == "inc" || in.mnemonic == "dec";
  // Word registers have one-byte forms, inc si being 46 and dec si 4E. Byte registers and memory
  // take the group opcode instead.
  if (step && op.is_reg16()) return {static_cast<uint8_t>((n == 0 ? 0x40 : 0x48) + register_number(op.reg))};
  return with_modrm(wide(step ? 0xFE : 0xF6, in.width), n, op);
}

Bytes push_or_pop(const Instruction& in) {
  const Operand& op = in.operands[0];
  bool push = in.form == Form::PUSH;
  // Segment registers sit 8 apart in the opcode map, so push ds is 06 + 24 = 1E and pop ds is 1F.
  if (op.is_sreg()) return {static_cast<uint8_t>((push ? 0x06 : 0x07) + 8 * register_number(op.reg))};
  if (op.is_reg16()) return {static_cast<uint8_t>((push ? 0x50 : 0x58) + register_number(op.reg))};
  return push ? with_modrm(0xFF, 6, op) : with_modrm(0x8F, 0, op);
}

Bytes shift(const Instruction& in) {
  // The count is not written out: it is implied by the opcode. Any count operand but cl is encoded
  // as a shift by one.
  uint8_t opcode = in.operands[1].is_reg("cl") ? 0xD2 : 0xD0;
  return with_modrm(wide(opcode, in.width), group_number(in.mnemonic), in.operands[0]);
}

Bytes return_instruction(const Instruction& in) {
  bool far = in.mnemonic == "retf";
  if (in.operands.empty()) return {static_cast<uint8_t>(far ? 0xCB : 0xC3)};
  Bytes out{static_cast<uint8_t>(far ? 0xCA : 0xC2)};
  put_word(out, static_cast<uint32_t>(in.operands[0].value));
  return out;
}

Bytes port_transfer(const Instruction& in) {
  bool input = in.form == Form::PORT_IN;
  const Operand& port = input ? in.operands[1] : in.operands[0];
  // A port in dx needs no further byte; otherwise the port number follows as one byte, so in
  // al,60H is E4 60. The width is that of the accumulator, not of the port.
  if (port.is_reg("dx")) return {wide(input ? 0xEC : 0xEE, in.width)};
  return {wide(input ? 0xE4 : 0xE6, in.width), static_cast<uint8_t>(port.value)};
}

Bytes prefixed(const Instruction& in) {
  uint8_t prefix = in.mnemonic == "repne" || in.mnemonic == "repnz" ? 0xF2 : 0xF3;
  return {prefix, operandless_codes().at(in.string_instruction)[0]};
}

// ---- jumps -------------------------------------------------------------------------

uint8_t condition_opcode(const std::string& mnemonic) {
  // From 0x70 to 0x7F each even opcode is followed by its opposite condition, and jump_to_label
  // uses this to invert one by flipping the low bit. The last row does not pair that way: flipping
  // loop, 0xE2, would give jcxz.
  static const std::map<std::string, uint8_t> opcodes = {
      {"jo", 0x70},   {"jno", 0x71},  {"jb", 0x72},    {"jc", 0x72},     {"jnae", 0x72}, {"jae", 0x73},
      {"jnb", 0x73},  {"jnc", 0x73},  {"je", 0x74},    {"jz", 0x74},     {"jne", 0x75},  {"jnz", 0x75},
      {"jbe", 0x76},  {"jna", 0x76},  {"ja", 0x77},    {"jnbe", 0x77},   {"js", 0x78},   {"jns", 0x79},
      {"jp", 0x7A},   {"jpe", 0x7A},  {"jnp", 0x7B},   {"jpo", 0x7B},    {"jl", 0x7C},   {"jnge", 0x7C},
      {"jge", 0x7D},  {"jnl", 0x7D},  {"jle", 0x7E},   {"jng", 0x7E},    {"jg", 0x7F},   {"jnle", 0x7F},
      {"loopne", 0xE0}, {"loopnz", 0xE0}, {"loope", 0xE1}, {"loopz", 0xE1}, {"loop", 0xE2}, {"jcxz", 0xE3},
  };
  return opcodes.at(mnemonic);
}

// The jumps on a flag condition: every branch but loop and jcxz.
bool is_conditional_jump(const Instruction& in) {
  return in.form == Form::BRANCH && in.mnemonic[0] == 'j' && in.mnemonic != "jcxz";
}

// `address` is where the opcode stands, and the distance counts from the end of the two bytes, so
// a jump to itself is EB FE.
Bytes short_jump(uint8_t opcode, uint32_t address, uint32_t target) {
  if (!short_jump_reaches(address, 2, target)) throw Refusal("short jump is out of range");
  return {opcode, static_cast<uint8_t>((target - (address + 2)) & 0xFF)};
}

// opcode bytes, then the word from the end of the instruction to `target`.
// Like nasm, it takes a distance that fits in a word either signed or
// unsigned, and refuses a longer one (possible only in an image over 64 KB).
Bytes near_jump(Bytes head, uint32_t address, uint32_t target) {
  // The head's size is counted in, so one function serves both a plain jump and the inverted
  // condition with a jmp behind it. E9 at 100H ends at 103H, and a target of 200H gives the word
  // FD 00.
  uint32_t end = address + static_cast<uint32_t>(head.size()) + 2;
  int64_t distance = static_cast<int64_t>(target) - end;
  if (distance < -0x10000 || distance > 0xFFFF) throw Refusal("near jump is out of range");
  put_word(head, static_cast<uint32_t>(distance));
  return head;
}

Bytes jump_to_label(const Instruction& in, uint32_t address, Reach reach, const LabelAddress& label_address) {
  const Operand& op = in.operands[0];
  uint32_t target = label_address(op.target);
  if (in.form == Form::CALL) return near_jump({0xE8}, address, target);
  // A written qualifier wins over `reach`, which counts only when the source leaves the choice
  // open. A call has returned already, being near in any case.
  bool near = op.qualifier == "near" || (op.qualifier.empty() && reach == Reach::NEAR);
  if (in.form == Form::JUMP) return near ? near_jump({0xE9}, address, target) : short_jump(0xEB, address, target);
  uint8_t opcode = condition_opcode(in.mnemonic);
  // loop and jcxz stay short whatever was asked. A near je at 100H to 300H becomes 75 03 E9 FB 01:
  // it ends at 105H, and 300H - 105H is 1FBH.
  if (!near || !is_conditional_jump(in)) return short_jump(opcode, address, target);
  // The opposite condition skips the three bytes of a near jmp.
  return near_jump({static_cast<uint8_t>(opcode ^ 1), 0x03, 0xE9}, address, target);
}

Bytes indirect_jump(const Instruction& in) {
  // The reg field tells the two apart under the shared opcode 0xFF: 2 is call, 4 is jmp.
  return with_modrm(0xFF, in.form == Form::CALL ? 2 : 4, in.operands[0]);
}

Bytes encode_body(const Instruction& in, uint32_t address, Reach reach, const LabelAddress& label_address) {
  switch (in.form) {
    case Form::NO_OPERANDS: return operandless_codes().at(in.mnemonic);
    case Form::RETURN: return return_instruction(in);
    case Form::ARITHMETIC: return arithmetic(in, label_address);
    case Form::MOVE: return move(in, label_address);
    case Form::TEST: return test(in, label_address);
    case Form::EXCHANGE: return exchange(in);
    case Form::ADDRESS_LOAD: return address_load(in);
    case Form::UNARY: return unary(in);
    case Form::PUSH:
    case Form::POP: return push_or_pop(in);
    case Form::SHIFT: return shift(in);
    case Form::INTERRUPT: return {0xCD, static_cast<uint8_t>(in.operands[0].value)};
    case Form::JUMP:
    case Form::CALL:
    case Form::BRANCH:
      // The same form covers a jump to a label and one through a register or memory; only the
      // operand's kind tells them apart.
      if (in.operands[0].kind == OperandKind::TARGET) return jump_to_label(in, address, reach, label_address);
      return indirect_jump(in);
    case Form::PORT_IN:
    case Form::PORT_OUT: return port_transfer(in);
    case Form::PREFIX: return prefixed(in);
  }
  return {};
}

}  // namespace

// Reads the first operand without testing that it exists, so a branch must come with one. The
// assembler calls this while it reads, before it measures the line, so that the refusal falls on
// the line just read.
void check_encodable(const Instruction& instruction) {
  if (instruction.form == Form::BRANCH && !is_conditional_jump(instruction) &&
      instruction.operands[0].qualifier == "short")
    throw Refusal("\"short\" is not accepted with " + instruction.mnemonic + ", which is always short");
}

// settle_lengths lengthens only the jumps accepted here. A qualifier fixes the length, and call,
// loop and jcxz have just one, so they must stay out.
bool has_two_reaches(const Instruction& instruction) {
  if (instruction.operands.empty() || instruction.operands[0].kind != OperandKind::TARGET) return false;
  if (!instruction.operands[0].qualifier.empty()) return false;
  return instruction.form == Form::JUMP || is_conditional_jump(instruction);
}

// Worked out in signed 64 bits so that a backward jump gives a negative distance instead of
// wrapping. Both ends count: a two-byte jump at 100H reaches from 82H to 181H.
bool short_jump_reaches(uint32_t address, int length, uint32_t target) {
  int64_t distance = static_cast<int64_t>(target) - (static_cast<int64_t>(address) + length);
  return distance >= -128 && distance <= 127;
}

int instruction_length(const Instruction& instruction, Reach reach) {
  // At address 0 with every label at 0 each short jump reaches (it goes back
  // by its own two bytes), and no other length depends on a label.
  LabelAddress at_zero = [](const std::string&) { return 0u; };
  // Measured by really encoding, so the length cannot drift from the bytes written later.
  return static_cast<int>(encode_instruction(instruction, 0, reach, at_zero).size());
}

std::vector<uint8_t> encode_instruction(const Instruction& instruction, uint32_t address, Reach reach,
                                        const LabelAddress& label_address) {
  Bytes out;
  put_segment_prefix(out, instruction.operands);
  // The body starts after the override prefix, so its address is moved on by the prefix's length;
  // jump distances are counted from there.
  Bytes body = encode_body(instruction, address + static_cast<uint32_t>(out.size()), reach, label_address);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> encode_data(const DataDefinition& data, const LabelAddress& label_address) {
  Bytes out;
  // Each item gives exactly `width` bytes, which the assembler's length_of counts on. In db data a
  // label's address keeps only its low byte: 123H gives 23.
  for (const Operand& item : data.items) put_value(out, immediate_value(item, data.width, label_address), data.width);
  return out;
}
