// One operand of the source dialect, parsed into what it means, and its
// nasm spelling.
//
//   register      AL ... BH, AX ... DI, ES CS SS DS (any case)
//   memory        [byte|word|dword ptr] [SEG:] [terms] {[terms]}
//                 terms: BX or BP, SI or DI, numbers, joined by + and -
//                 (SS:[BP][DI-4] is SS:[BP+DI-4]); a bracket means memory
//   immediate     numbers, 'c' characters, "offset LABEL", joined by + and -
//   target        a label: @NNNNN (five digits) or a name, optionally
//                 preceded by "short" or "near ptr"
//
// Compiler labels @NNNNN become LNNNNN; other names become U_NAME in capitals
// (names in the dialect are not case-sensitive). Anything else is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A namespace of their own: the compiler has an Operand and an OperandKind
// too, and the playground's engine links the two into one program, where
// the same names would be one type to the linker.
namespace vasm2nasm {

enum class OperandKind { REGISTER, MEMORY, IMMEDIATE, TARGET };

struct Operand {
  OperandKind kind = OperandKind::IMMEDIATE;

  // REGISTER: lower-case name; width 1 or 2; segment registers are width 2.
  std::string reg;
  int width = 0;
  bool segment_register = false;

  // MEMORY: the size given by "ptr" (0 when none), the override segment
  // ("" when none), base (bx/bp or ""), index (si/di or "") and the
  // displacement modulo 64 KB.
  int ptr_size = 0;
  std::string segment;
  std::string base;
  std::string index;
  uint16_t displacement = 0;

  // IMMEDIATE: value, plus the offset of `label` when one was named.
  int64_t value = 0;
  std::string label;

  // TARGET: the nasm label; `qualifier` is "", "short" or "near".
  std::string target;
  std::string qualifier;

  bool is_reg8() const { return kind == OperandKind::REGISTER && width == 1; }
  bool is_reg16() const { return kind == OperandKind::REGISTER && width == 2 && !segment_register; }
  bool is_sreg() const { return kind == OperandKind::REGISTER && segment_register; }
  bool is_reg(std::string_view name) const { return kind == OperandKind::REGISTER && reg == name; }
};

}  // namespace vasm2nasm

using vasm2nasm::Operand;
using vasm2nasm::OperandKind;

// Parses one operand; throws Refusal when the text is not an operand.
Operand parse_operand(std::string_view text);

// The nasm label for a dialect label (@NNNNN or a name); throws Refusal.
std::string nasm_label(std::string_view name);

// nasm text of a register or memory operand; `size_keyword` adds "byte " or
// "word " in front of memory.
std::string nasm_register_or_memory(const Operand& op, bool size_keyword);

// Checks that an immediate can be used at `width` bytes (1 or 2): values
// from -(2^(8*width-1)) to 2^(8*width)-1, and a label offset only at width 2
// with an added value of less than 64 KB either way; throws Refusal.
void check_immediate(const Operand& op, int width);

// nasm text of an immediate used at `width` bytes (1 or 2): the value is
// reduced to its unsigned form; values that do not fit are refused, and so
// is a label offset at width 1.
std::string nasm_immediate(const Operand& op, int width);
