/*
 * Turns checked operands, instructions, data and lines into nasm source text. nasm_line picks the
 * instruction or data text and puts the label in front; nasm_instruction lays out the operands by
 * the instruction's form, and both it and nasm_data pass constants through nasm_immediate. The
 * functions share no state and index operands without counting them, so an instruction must arrive
 * with the operands its form needs.
 */
#include "vasm2nasm/nasm_text.h"

#include <vector>

namespace {

// Reads the 16-bit displacement as signed: 0xFFFE gives "-2", 5 gives "+5", and 0 adds nothing
// after the registers.
std::string signed_displacement(uint16_t displacement) {
  if (displacement == 0) return "";
  if (displacement >= 0x8000) return "-" + std::to_string(0x10000 - displacement);
  return "+" + std::to_string(displacement);
}

std::string join(const std::string& mnemonic, const std::string& a) { return mnemonic + " " + a; }
std::string join(const std::string& mnemonic, const std::string& a, const std::string& b) {
  return mnemonic + " " + a + ", " + b;
}

std::string text_of(const Operand& op) { return nasm_register_or_memory(op, true); }

// A source operand of a two-operand instruction, or a shift count.
std::string source_text(const Operand& op, int width) {
  return op.kind == OperandKind::IMMEDIATE ? nasm_immediate(op, width) : text_of(op);
}

std::string port_text(const Operand& op) { return op.is_reg("dx") ? "dx" : nasm_immediate(op, 1); }

std::string target_text(const Instruction& instruction) {
  const Operand& op = instruction.operands[0];
  if (op.kind != OperandKind::TARGET) return text_of(op);
  // A call drops its qualifier; other forms write it before the target.
  if (instruction.form == Form::CALL || op.qualifier.empty()) return op.target;
  return op.qualifier + " " + op.target;
}

std::string with_label(const std::string& label, const std::string& text) {
  // Neither label nor text gives an empty line, which keeps the output in step with the source
  // lines.
  if (label.empty()) return text.empty() ? "" : "        " + text;
  return text.empty() ? label + ":" : label + ": " + text;
}

}  // namespace

std::string nasm_register_or_memory(const Operand& op, bool size_keyword) {
  if (op.kind == OperandKind::REGISTER) return op.reg;
  std::string text;
  if (size_keyword) {
    if (op.ptr_size == 1) text = "byte ";
    else if (op.ptr_size == 2) text = "word ";
  }
  text += "[";
  if (!op.segment.empty()) text += op.segment + ":";
  std::string registers = op.base;
  if (!op.index.empty()) registers += (registers.empty() ? "" : "+") + op.index;
  // With no register the displacement is the whole address, so it is written unsigned and even
  // when 0, as "[0]".
  if (registers.empty()) text += std::to_string(op.displacement);
  else text += registers + signed_displacement(op.displacement);
  return text + "]";
}

std::string nasm_immediate(const Operand& op, int width) {
  // Must come first: the single addition of the limit below is right only for values already in
  // range.
  check_immediate(op, width);
  if (!op.label.empty()) {
    // A label keeps its offset symbolic, with the sign written separately: value -3 gives the
    // label followed by "-3".
    if (op.value == 0) return op.label;
    return op.label + (op.value > 0 ? "+" : "-") + std::to_string(op.value > 0 ? op.value : -op.value);
  }
  const int64_t limit = width == 1 ? 0x100 : 0x10000;
  // Wraps negatives to the width: -1 becomes 255 at width 1 and 65535 at width 2.
  int64_t unsigned_value = op.value < 0 ? op.value + limit : op.value;
  return std::to_string(unsigned_value);
}

std::string nasm_instruction(const Instruction& instruction) {
  const std::string& mnemonic = instruction.mnemonic;
  const std::vector<Operand>& ops = instruction.operands;
  switch (instruction.form) {
    case Form::NO_OPERANDS: return mnemonic;
    case Form::RETURN: return ops.empty() ? mnemonic : join(mnemonic, nasm_immediate(ops[0], 2));
    case Form::ARITHMETIC:
    case Form::MOVE:
    case Form::TEST:
    case Form::EXCHANGE: return join(mnemonic, text_of(ops[0]), source_text(ops[1], instruction.width));
    // The memory operand goes without a size keyword, even when it has a ptr_size.
    case Form::ADDRESS_LOAD: return join(mnemonic, ops[0].reg, nasm_register_or_memory(ops[1], false));
    case Form::UNARY:
    case Form::PUSH:
    case Form::POP: return join(mnemonic, text_of(ops[0]));
    case Form::SHIFT: return join(mnemonic, text_of(ops[0]), ops[1].is_reg("cl") ? "cl" : "1");
    case Form::INTERRUPT: return join(mnemonic, nasm_immediate(ops[0], 1));
    case Form::JUMP:
    case Form::CALL:
    case Form::BRANCH: return join(mnemonic, target_text(instruction));
    case Form::PORT_IN: return join(mnemonic, ops[0].reg, port_text(ops[1]));
    case Form::PORT_OUT: return join(mnemonic, port_text(ops[0]), ops[1].reg);
    case Form::PREFIX: return mnemonic + " " + instruction.string_instruction;
  }
  return mnemonic;
}

std::string nasm_data(const DataDefinition& data) {
  // Avoids a bare "db" without operands; nasm_line can still write the label.
  if (data.items.empty()) return "";
  std::string text = data.width == 1 ? "db " : "dw ";
  for (size_t i = 0; i < data.items.size(); ++i) text += (i ? ", " : "") + nasm_immediate(data.items[i], data.width);
  return text;
}

std::string nasm_line(const ProgramLine& line) {
  if (line.origin) return "org 0x100";
  std::string text;
  if (line.instruction) text = nasm_instruction(*line.instruction);
  if (line.data) text = nasm_data(*line.data);
  return with_label(line.label, text);
}
