// One operand of the source dialect, parsed into what it means.
//
//   register      AL ... BH, AX ... DI, ES CS SS DS (any case)
//   memory        [byte|word|dword ptr] [SEG:] [terms] {[terms]}
//                 terms: BX or BP, SI or DI, numbers, joined by + and -
//                 (SS:[BP][DI-4] is SS:[BP+DI-4]); a bracket means memory
//   immediate     numbers, 'c' characters, "offset LABEL", joined by + and -
//   target        a label: @NNNNN (five digits) or a name, optionally
//                 preceded by "short" or "near ptr"
//
// Labels are kept in one spelling, which is also nasm's: compiler labels
// @NNNNN become LNNNNN, other names U_NAME in capitals
// (names in the dialect are not case-sensitive). Anything else is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A namespace of their own: the compiler has an Operand and an OperandKind
// too, and the playground's engine links the two into one program, where
// the same names would be one type to the linker.
namespace dialect {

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

}  // namespace dialect

using dialect::Operand;
using dialect::OperandKind;

// Parses one operand; throws Refusal when the text is not an operand.
Operand parse_operand(std::string_view text);

// The nasm label for a dialect label (@NNNNN or a name); throws Refusal.
std::string nasm_label(std::string_view name);

// Checks that an immediate can be used at `width` bytes (1 or 2): values
// from -(2^(8*width-1)) to 2^(8*width)-1, and a label offset only at width 2
// with an added value of less than 64 KB either way; throws Refusal.
void check_immediate(const Operand& op, int width);
