/*
 * Checks one 8086 instruction and returns it with its form and operand width. The mnemonic is
 * looked up in a table that gives its form, the operand texts are parsed, and the form selects the
 * checker that knows which kinds and sizes may stand together. The checkers throw Refusal at the
 * first rule broken and otherwise hand the operands to make(). Operand texts arrive already
 * separated; split_operands does that for a whole field and serves data definitions too.
 */
#include "dialect/instructions.h"

#include <map>

#include "dialect/operands.h"
#include "dialect/refusal.h"
#include "dialect/text.h"

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Its keys are lower case, so a caller must lower a name before looking it up.
const std::map<std::string, Form>& instruction_forms() {
  static const std::map<std::string, Form> forms = [] {
    std::map<std::string, Form> m;
    for (const char* name : {"nop", "cbw", "cwd", "clc", "stc", "cmc", "cld", "std", "cli", "sti", "hlt",
                             "lahf", "sahf", "pushf", "popf", "movsb", "movsw", "cmpsb", "cmpsw", "scasb",
                             "scasw", "lodsb", "lodsw", "stosb", "stosw", "xlat", "xlatb", "aaa", "aas",
                             "daa", "das", "aam", "aad", "into", "iret", "wait"})
      m[name] = Form::NO_OPERANDS;
    // The three spellings share their checks; the mnemonic kept in the Instruction still tells
    // them apart.
    for (const char* name : {"ret", "retn", "retf"}) m[name] = Form::RETURN;
    for (const char* name : {"add", "adc", "sub", "sbb", "cmp", "and", "or", "xor"}) m[name] = Form::ARITHMETIC;
    m["mov"] = Form::MOVE;
    m["test"] = Form::TEST;
    m["xchg"] = Form::EXCHANGE;
    for (const char* name : {"lea", "lds", "les"}) m[name] = Form::ADDRESS_LOAD;
    for (const char* name : {"inc", "dec", "neg", "not", "mul", "imul", "div", "idiv"}) m[name] = Form::UNARY;
    m["push"] = Form::PUSH;
    m["pop"] = Form::POP;
    for (const char* name : {"shl", "sal", "shr", "sar", "rol", "ror", "rcl", "rcr"}) m[name] = Form::SHIFT;
    m["int"] = Form::INTERRUPT;
    m["jmp"] = Form::JUMP;
    m["call"] = Form::CALL;
    // jcxz and the loop family stand with the conditional jumps because they too reach their label
    // by a short displacement only.
    for (const char* name : {"ja", "jae", "jb", "jbe", "jc", "jcxz", "je", "jg", "jge", "jl", "jle", "jna",
                             "jnae", "jnb", "jnbe", "jnc", "jne", "jng", "jnge", "jnl", "jnle", "jno", "jnp",
                             "jns", "jnz", "jo", "jp", "jpe", "jpo", "js", "jz", "loop", "loope", "loopne",
                             "loopz", "loopnz"})
      m[name] = Form::BRANCH;
    m["in"] = Form::PORT_IN;
    m["out"] = Form::PORT_OUT;
    for (const char* name : {"rep", "repe", "repz", "repne", "repnz"}) m[name] = Form::PREFIX;
    return m;
  }();
  return forms;
}

namespace {

void expect_count(const std::vector<Operand>& ops, size_t count) {
  if (ops.size() != count)
    throw Refusal("expected " + std::to_string(count) + (count == 1 ? " operand" : " operands") + ", found " +
                  std::to_string(ops.size()));
}

bool is_register_or_memory(const Operand& op) {
  return op.kind == OperandKind::REGISTER || op.kind == OperandKind::MEMORY;
}

// A ptr_size of 4 is what "dword ptr" gives; only the forms that load a far pointer can use it.
void refuse_far_memory(const Operand& op) {
  if (op.kind == OperandKind::MEMORY && op.ptr_size == 4) throw Refusal("\"dword ptr\" is not allowed here");
}

// The size of a memory operand that stands alone: it must come from "ptr".
int explicit_memory_size(const Operand& op) {
  // The far check comes first so that "dword ptr" gets its own message. A ptr_size of 0 means that
  // no size was written, and with no register beside it nothing else can tell byte from word.
  refuse_far_memory(op);
  if (op.ptr_size == 0) throw Refusal("operand size unknown: write \"byte ptr\" or \"word ptr\"");
  return op.ptr_size;
}

// An unwritten size (0) is accepted, since the register settles it: mov ax,[bx] passes, mov
// ax,byte ptr [bx] is refused.
void check_memory_size(const Operand& memory, int width) {
  refuse_far_memory(memory);
  if (memory.ptr_size != 0 && memory.ptr_size != width)
    throw Refusal("\"ptr\" size does not match the register");
}

// Makes no checks of its own, so call it only once the operands have passed theirs.
Instruction make(const std::string& mnemonic, Form form, std::vector<Operand> operands, int width) {
  Instruction instruction;
  instruction.mnemonic = mnemonic;
  instruction.form = form;
  instruction.operands = std::move(operands);
  instruction.width = width;
  return instruction;
}

// A memory operand whose size is fixed to a word by the instruction.
Operand as_word(const Operand& op) {
  // Works on a copy, leaving the parsed operand as written, and passes a register through
  // unchanged.
  Operand word = op;
  if (word.kind == OperandKind::MEMORY) word.ptr_size = 2;
  return word;
}

// mov with a segment register on one side.
Instruction segment_move(const std::string& mnemonic, Form form, const Operand& dst, const Operand& src) {
  // two_operand sends its segment register cases here whatever the mnemonic, so this line is what
  // refuses add ds,ax or test ax,es.
  if (mnemonic != "mov") throw Refusal("segment registers can only be moved");
  if (dst.is_sreg() && src.is_sreg()) throw Refusal("no move from one segment register to another");
  const Operand& other = dst.is_sreg() ? src : dst;
  // Only loading is refused; mov ax,cs passes.
  if (dst.is_reg("cs")) throw Refusal("CS cannot be loaded by mov");
  if (other.kind == OperandKind::MEMORY) {
    if (other.ptr_size != 0 && other.ptr_size != 2) throw Refusal("segment registers are words");
  } else if (!other.is_reg16()) {
    // A constant ends here as well: mov ds,5 has to go through a word register.
    throw Refusal("segment registers move only to or from a word register or memory");
  }
  return make(mnemonic, form, {dst, src}, 2);
}

// Two-operand instructions with a register or memory destination.
Instruction two_operand(const std::string& mnemonic, Form form, const std::vector<Operand>& ops,
                        bool immediate_allowed) {
  expect_count(ops, 2);
  const Operand& dst = ops[0];
  const Operand& src = ops[1];
  if (!is_register_or_memory(dst)) throw Refusal("the destination must be a register or memory");
  if (src.kind == OperandKind::TARGET) throw Refusal("a label is only allowed as a jump or call target");
  // This must come before the constant branch, which would otherwise take the segment register for
  // an ordinary word destination and accept mov ds,5.
  if (dst.is_sreg() || src.is_sreg()) return segment_move(mnemonic, form, dst, src);
  if (dst.kind == OperandKind::MEMORY && src.kind == OperandKind::MEMORY)
    throw Refusal("two memory operands");
  if (src.kind == OperandKind::IMMEDIATE) {
    if (!immediate_allowed) throw Refusal("a constant is not allowed here");
    // The destination alone gives the width here: add word ptr [bx],1 has width 2, and add [bx],1
    // is refused because the constant says nothing about size.
    int width = dst.kind == OperandKind::REGISTER ? dst.width : explicit_memory_size(dst);
    check_immediate(src, width);
    return make(mnemonic, form, ops, width);
  }
  if (dst.kind == OperandKind::REGISTER && src.kind == OperandKind::REGISTER) {
    if (dst.width != src.width) throw Refusal("registers of different sizes");
  } else {
    // Two memories, constants and labels have been turned away above, so one side is taken as the
    // register and the other as the memory, in either order.
    const Operand& reg = dst.kind == OperandKind::REGISTER ? dst : src;
    const Operand& memory = dst.kind == OperandKind::MEMORY ? dst : src;
    check_memory_size(memory, reg.width);
  }
  return make(mnemonic, form, ops, dst.kind == OperandKind::REGISTER ? dst.width : src.width);
}

// Both operands are tested first because either may be written to. two_operand then still refuses
// two memories and unequal sizes.
Instruction exchange(const std::vector<Operand>& ops) {
  expect_count(ops, 2);
  for (const Operand& op : ops) {
    if (!is_register_or_memory(op) || op.is_sreg()) throw Refusal("xchg takes general registers or memory");
  }
  return two_operand("xchg", Form::EXCHANGE, ops, false);
}

Instruction address_load(const std::string& mnemonic, const std::vector<Operand>& ops) {
  expect_count(ops, 2);
  if (!ops[0].is_reg16()) throw Refusal("the destination must be a word register");
  const Operand& src = ops[1];
  if (src.kind != OperandKind::MEMORY) throw Refusal(mnemonic + " needs a memory operand");
  // lea only computes an address and reads no memory, so a byte or word size on its operand does
  // no harm. lds and les read a 4-byte pointer, so les di,word ptr [bx] is refused. The width is 2
  // in each case, that of the destination register.
  int allowed = mnemonic == "lea" ? 2 : 4;
  if (src.ptr_size != 0 && src.ptr_size != allowed && !(mnemonic == "lea" && src.ptr_size == 1))
    throw Refusal("\"ptr\" size does not fit " + mnemonic);
  return make(mnemonic, Form::ADDRESS_LOAD, ops, 2);
}

// A memory operand must state its size: inc word ptr [bx] has width 2, inc [bx] is refused.
Instruction unary(const std::string& mnemonic, const std::vector<Operand>& ops) {
  expect_count(ops, 1);
  const Operand& op = ops[0];
  if (op.kind == OperandKind::REGISTER && !op.is_sreg()) return make(mnemonic, Form::UNARY, ops, op.width);
  if (op.kind != OperandKind::MEMORY) throw Refusal(mnemonic + " needs a general register or memory");
  return make(mnemonic, Form::UNARY, ops, explicit_memory_size(op));
}

Instruction push_or_pop(const std::string& mnemonic, Form form, const std::vector<Operand>& ops) {
  expect_count(ops, 1);
  const Operand& op = ops[0];
  if (op.kind == OperandKind::REGISTER) {
    if (op.width != 2) throw Refusal(mnemonic + " takes word registers");
    // push cs is a valid 8086 instruction, so only pop is barred from CS.
    if (mnemonic == "pop" && op.is_reg("cs")) throw Refusal("CS cannot be popped");
    return make(mnemonic, form, ops, 2);
  }
  if (op.kind == OperandKind::MEMORY) {
    refuse_far_memory(op);
    if (op.ptr_size == 1) throw Refusal(mnemonic + " moves words");
    // The stack moves words only, so a missing size is no doubt here, and as_word writes it into
    // the operand.
    return make(mnemonic, form, {as_word(op)}, 2);
  }
  if (op.kind == OperandKind::IMMEDIATE) throw Refusal("the 8086 cannot push a constant");
  throw Refusal(mnemonic + " needs a register or memory");
}

Instruction shift(const std::string& mnemonic, const std::vector<Operand>& ops) {
  expect_count(ops, 2);
  const Operand& dst = ops[0];
  const Operand& count = ops[1];
  // The shifted operand alone sets the width; CL is a byte register even when a word is shifted.
  int width = dst.width;
  if (dst.kind == OperandKind::MEMORY) width = explicit_memory_size(dst);
  else if (dst.kind != OperandKind::REGISTER || dst.is_sreg())
    throw Refusal(mnemonic + " needs a general register or memory");
  // An IMMEDIATE with a label stands for that label's offset and not for a written 1, so the label
  // must be empty as well as the value 1.
  bool by_one = count.kind == OperandKind::IMMEDIATE && count.label.empty() && count.value == 1;
  if (!count.is_reg("cl") && !by_one) throw Refusal("the 8086 shifts by 1 or by CL only");
  return make(mnemonic, Form::SHIFT, ops, width);
}

Instruction interrupt(const std::vector<Operand>& ops) {
  expect_count(ops, 1);
  if (ops[0].kind != OperandKind::IMMEDIATE || !ops[0].label.empty())
    throw Refusal("int needs an interrupt number");
  // The sign is tested here, so int -1 is refused whatever check_immediate makes of negative
  // constants.
  if (ops[0].value < 0) throw Refusal("interrupt numbers are 0 to 255");
  check_immediate(ops[0], 1);
  return make("int", Form::INTERRUPT, ops, 1);
}

Instruction return_instruction(const std::string& mnemonic, const std::vector<Operand>& ops) {
  // The bare form has width 0, which tells it from ret 0, whose operand is kept with width 2.
  if (ops.empty()) return make(mnemonic, Form::RETURN, ops, 0);
  expect_count(ops, 1);
  if (ops[0].kind != OperandKind::IMMEDIATE || !ops[0].label.empty() || ops[0].value < 0)
    throw Refusal(mnemonic + " takes a byte count");
  check_immediate(ops[0], 2);
  return make(mnemonic, Form::RETURN, ops, 2);
}

Instruction jump_or_call(const std::string& mnemonic, Form form, const std::vector<Operand>& ops) {
  expect_count(ops, 1);
  const Operand& op = ops[0];
  if (op.kind == OperandKind::TARGET) {
    // jmp short passes; the qualifier stays in the operand.
    if (mnemonic == "call" && op.qualifier == "short") throw Refusal("there is no short call");
    return make(mnemonic, form, ops, 0);
  }
  if (op.is_reg16()) return make(mnemonic, form, ops, 2);
  if (op.kind == OperandKind::MEMORY) {
    if (op.ptr_size == 4) throw Refusal("far jumps and calls are not supported");
    if (op.ptr_size == 1) throw Refusal("a jump address is a word");
    // [bx] and word ptr [bx] become the same operand here: a word in memory that holds the address
    // to go to.
    return make(mnemonic, form, {as_word(op)}, 2);
  }
  throw Refusal(mnemonic + " needs a label, a word register or memory");
}

Instruction branch(const std::string& mnemonic, const std::vector<Operand>& ops) {
  expect_count(ops, 1);
  const Operand& op = ops[0];
  if (op.kind != OperandKind::TARGET) throw Refusal(mnemonic + " needs a label");
  // Only the written form is judged; whether the label lies within reach is not checked here.
  if (op.qualifier == "near") throw Refusal("the 8086 has only short conditional jumps");
  return make(mnemonic, Form::BRANCH, ops, 0);
}

// A number must fit the instruction's single port byte, so higher ports go through DX. A label's
// offset is not taken as a port.
void check_port(const Operand& op) {
  if (op.is_reg("dx")) return;
  if (op.kind == OperandKind::IMMEDIATE && op.label.empty() && op.value >= 0) {
    check_immediate(op, 1);
    return;
  }
  throw Refusal("a port is DX or a number 0 to 255");
}

Instruction port_transfer(const std::string& mnemonic, Form form, const std::vector<Operand>& ops) {
  expect_count(ops, 2);
  // The two forms mirror each other: in al,dx has the data first, out dx,al has it last. The
  // operands keep their source order in the result, and the width comes from AL (1) or AX (2),
  // never from the port.
  const Operand& data = form == Form::PORT_IN ? ops[0] : ops[1];
  const Operand& port = form == Form::PORT_IN ? ops[1] : ops[0];
  if (!data.is_reg("al") && !data.is_reg("ax")) throw Refusal(mnemonic + " transfers AL or AX");
  check_port(port);
  return make(mnemonic, form, ops, data.width);
}

// These ten names also stand in the form table as NO_OPERANDS; a string instruction added there
// must be added here before a prefix will accept it.
bool is_string_instruction(const std::string& name) {
  for (const char* s : {"movsb", "movsw", "cmpsb", "cmpsw", "scasb", "scasw", "lodsb", "lodsw", "stosb", "stosw"})
    if (name == s) return true;
  return false;
}

// The instruction repeated arrives as the prefix's only operand text: "rep movsb" comes as "rep"
// with the single text "movsb".
Instruction prefixed(const std::string& prefix, const std::vector<std::string>& rest) {
  if (rest.size() != 1 || !is_string_instruction(lower(rest[0])))
    throw Refusal(prefix + " must be followed by a string instruction");
  Instruction instruction = make(prefix, Form::PREFIX, {}, 0);
  instruction.string_instruction = lower(rest[0]);
  return instruction;
}

std::vector<Operand> parse_all(const std::vector<std::string>& texts) {
  std::vector<Operand> ops;
  for (const std::string& text : texts) ops.push_back(parse_operand(text));
  return ops;
}

}  // namespace

// Scans once, tracking an open quote and the bracket depth: 'a,b',[bx] gives two parts. A doubled
// quote closes the string and reopens it at once, so 'it''s' stays whole.
std::vector<std::string> split_operands(std::string_view field) {
  std::vector<std::string> parts;
  if (trim(field).empty()) return parts;
  size_t start = 0;
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    // Inside quotes only the same quote character matters, so brackets, commas and the other kind
    // of quote are plain text there.
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == ',' && depth == 0) {
      parts.push_back(trim(field.substr(start, i - start)));
      start = i + 1;
    }
  }
  if (quote) throw Refusal("unterminated quote");
  // The last part has no comma after it. It is added even when empty, so that the check below
  // refuses a trailing comma as it does two commas in a row.
  parts.push_back(trim(field.substr(start)));
  for (const std::string& part : parts)
    if (part.empty()) throw Refusal("empty operand");
  return parts;
}

// Prefixes such as rep count as instructions too.
bool is_instruction(std::string_view mnemonic) { return instruction_forms().count(lower(mnemonic)) > 0; }

Instruction check_instruction(std::string_view mnemonic_text, const std::vector<std::string>& operands) {
  std::string mnemonic = lower(mnemonic_text);
  auto found = instruction_forms().find(mnemonic);
  if (found == instruction_forms().end()) throw Refusal("unknown instruction \"" + std::string(mnemonic_text) + "\"");
  Form form = found->second;
  // A prefix must leave before parse_all, because the text after it is a mnemonic and not an
  // operand.
  if (form == Form::PREFIX) return prefixed(mnemonic, operands);
  std::vector<Operand> ops = parse_all(operands);
  switch (form) {
    case Form::NO_OPERANDS:
      expect_count(ops, 0);
      // Both spellings name one instruction, so later code has a single name to handle.
      return make(mnemonic == "xlat" ? "xlatb" : mnemonic, form, ops, 0);
    case Form::RETURN: return return_instruction(mnemonic, ops);
    case Form::ARITHMETIC:
    case Form::MOVE:
    case Form::TEST: return two_operand(mnemonic, form, ops, true);
    case Form::EXCHANGE: return exchange(ops);
    case Form::ADDRESS_LOAD: return address_load(mnemonic, ops);
    case Form::UNARY: return unary(mnemonic, ops);
    case Form::PUSH:
    case Form::POP: return push_or_pop(mnemonic, form, ops);
    case Form::SHIFT: return shift(mnemonic, ops);
    case Form::INTERRUPT: return interrupt(ops);
    case Form::JUMP:
    case Form::CALL: return jump_or_call(mnemonic, form, ops);
    case Form::BRANCH: return branch(mnemonic, ops);
    case Form::PORT_IN:
    case Form::PORT_OUT: return port_transfer(mnemonic, form, ops);
    // Prefixes have returned above; the case is listed to keep the switch complete, and the throw
    // below closes the path after it.
    case Form::PREFIX: break;
  }
  throw Refusal("unknown instruction \"" + std::string(mnemonic_text) + "\"");
}
