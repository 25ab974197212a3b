// Instruction lines composed in the writer's output, and the memory operand
// texts of the location kinds.
#include "codegen/instruction_text.h"

#include <cstring>

#include "codegen/registers.h"
#include "front/diagnostics.h"
#include "front/writer.h"

namespace {

// How each memory kind names its location, without and with DI.
struct LocationForm {
  OperandKind kind;
  std::string_view plain;
  std::string_view indexed;
};

constexpr LocationForm LOCATION_FORMS[] = {
    {OperandKind::GLOBAL, "DS:[", "DS:[DI+"},
    {OperandKind::PARAM, "SS:[BP+", "SS:[BP][DI+"},
    {OperandKind::LOCAL, "SS:[BP-", "SS:[BP][DI-"},
    {OperandKind::POINTED, "ES:[DI+", "ES:[DI+"},
};

const LocationForm& location_form(OperandKind kind) {
  for (const LocationForm& form : LOCATION_FORMS) {
    if (form.kind == kind) return form;
  }
  internal_error();
}

char* put_text(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

Decimal::Decimal(uint16_t value) : length_(static_cast<uint16_t>(put_decimal(text_, value) - text_)) {}

void emit_code(std::initializer_list<std::string_view> parts) {
  char* out = open_line(0);
  char* limit = out + LINE_ROOM - 1;
  for (std::string_view part : parts) {
    if (part.size() > static_cast<size_t>(limit - out)) internal_error();
    out = put_text(out, part);
  }
  close_line(out);
}

void emit_pattern(std::string_view pattern, uint16_t number) {
  Decimal digits(number);
  std::string_view digit_text = digits;
  char* out = open_line(0);
  char* limit = out + LINE_ROOM - 1;
  for (char c : pattern) {
    size_t size = c == '#' ? digit_text.size() : 1;
    if (size > static_cast<size_t>(limit - out)) internal_error();
    if (c == '#') {
      out = put_text(out, digit_text);
    } else {
      *out++ = c;
    }
  }
  close_line(out);
}

MemoryOperand::MemoryOperand(const Operand& op, bool upper_word) {
  char* out = text_;
  if (op.kind == OperandKind::POINTED && op.offset == 0 && !upper_word) {
    out = put_text(out, "ES:[DI]");
  } else {
    const LocationForm& form = location_form(op.kind);
    out = put_text(out, op.indexed ? form.indexed : form.plain);
    out = put_decimal(out, location_number(op, upper_word));
    *out++ = ']';
  }
  length_ = static_cast<uint16_t>(out - text_);
}

void restore_address_registers(const Operand& op) {
  if (op.indexed || op.kind == OperandKind::POINTED) restore_register(REG_DI);
  if (op.kind == OperandKind::POINTED) restore_register(REG_ES);
}

void clear_address_registers(const Operand& op) {
  if (op.indexed || op.kind == OperandKind::POINTED) clear_live(REG_DI);
  if (op.kind == OperandKind::POINTED) clear_live(REG_ES);
}
