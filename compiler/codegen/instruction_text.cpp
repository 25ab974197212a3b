// Assembly of instruction lines in a fixed buffer, and the memory operand
// texts of the location kinds.
#include "codegen/instruction_text.h"

#include <cstring>

#include "codegen/registers.h"
#include "front/diagnostics.h"
#include "front/writer.h"

namespace {

constexpr size_t LINE_CAPACITY = 128;

// A line being assembled; it never outgrows its buffer.
class LineBuffer {
 public:
  void append(std::string_view part) {
    if (part.size() > LINE_CAPACITY - 1 - length_) fatal_error(Msg::INTERNAL_ERROR);
    std::memcpy(text_ + length_, part.data(), part.size());
    length_ += part.size();
  }
  void append(char c) { append(std::string_view(&c, 1)); }
  std::string_view text() const { return {text_, length_}; }

 private:
  char text_[LINE_CAPACITY];
  size_t length_ = 0;
};

// How each memory kind names its location, without and with DI.
struct LocationForm {
  int16_t kind;
  const char* plain;
  const char* indexed;
};

constexpr LocationForm LOCATION_FORMS[] = {
    {KIND_GLOBAL, "DS:[", "DS:[DI+"},
    {KIND_PARAM, "SS:[BP+", "SS:[BP][DI+"},
    {KIND_LOCAL, "SS:[BP-", "SS:[BP][DI-"},
    {KIND_POINTED, "ES:[DI+", "ES:[DI+"},
};

const LocationForm& location_form(int16_t kind) {
  for (const LocationForm& form : LOCATION_FORMS) {
    if (form.kind == kind) return form;
  }
  fatal_error(Msg::INTERNAL_ERROR);
}

}  // namespace

Decimal::Decimal(uint16_t value) { std::strcpy(text_, decimal_text(value, 0)); }

void emit_code(std::initializer_list<std::string_view> parts) {
  LineBuffer line;
  for (std::string_view part : parts) line.append(part);
  emit_line(0, line.text());
}

void emit_pattern(std::string_view pattern, uint16_t number) {
  LineBuffer line;
  for (char c : pattern) {
    if (c == '#') {
      line.append(Decimal(number));
    } else {
      line.append(c);
    }
  }
  emit_line(0, line.text());
}

MemoryOperand::MemoryOperand(const Operand& op, bool upper_word) {
  LineBuffer text;
  if (op.kind == KIND_POINTED && op.offset == 0 && !upper_word) {
    text.append("ES:[DI]");
  } else {
    const LocationForm& form = location_form(op.kind);
    uint16_t displacement = op.offset;
    if (upper_word) displacement = static_cast<uint16_t>(op.kind == KIND_LOCAL ? op.offset - 2 : op.offset + 2);
    text.append(op.indexed ? form.indexed : form.plain);
    text.append(Decimal(displacement));
    text.append(']');
  }
  std::string_view result = text.text();
  std::memcpy(text_, result.data(), result.size());
  length_ = static_cast<uint16_t>(result.size());
}

bool is_memory_kind(int16_t kind) {
  return kind == KIND_GLOBAL || kind == KIND_PARAM || kind == KIND_LOCAL || kind == KIND_POINTED;
}

void restore_address_registers(const Operand& op) {
  if (op.indexed || op.kind == KIND_POINTED) restore_register(REG_DI);
  if (op.kind == KIND_POINTED) restore_register(REG_ES);
}

void clear_address_registers(const Operand& op) {
  if (op.indexed || op.kind == KIND_POINTED) clear_live(REG_DI);
  if (op.kind == KIND_POINTED) clear_live(REG_ES);
}
