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
  int16_t kind;
  std::string_view plain;
  std::string_view indexed;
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

constexpr size_t MEMORY_OPERAND_MAX = 17;

// The text of MemoryOperand, stored at out; gives its end.
char* put_memory_operand(char* out, const Operand& op, bool upper_word) {
  if (op.kind == KIND_POINTED && op.offset == 0 && !upper_word) return put_text(out, "ES:[DI]");
  const LocationForm& form = location_form(op.kind);
  uint16_t displacement = op.offset;
  if (upper_word) displacement = static_cast<uint16_t>(op.kind == KIND_LOCAL ? op.offset - 2 : op.offset + 2);
  out = put_text(out, op.indexed ? form.indexed : form.plain);
  out = put_decimal(out, displacement);
  *out++ = ']';
  return out;
}

}  // namespace

Decimal::Decimal(uint16_t value) : length_(static_cast<uint16_t>(put_decimal(text_, value) - text_)) {}

void emit_code(std::initializer_list<std::string_view> parts) {
  char* out = open_line(0);
  char* limit = out + LINE_ROOM - 1;
  for (std::string_view part : parts) {
    if (part.size() > static_cast<size_t>(limit - out)) fatal_error(Msg::INTERNAL_ERROR);
    out = put_text(out, part);
  }
  close_line(out);
}

void emit_label_code(std::string_view head, uint16_t number) {
  if (head.size() + 5 > LINE_ROOM - 1) fatal_error(Msg::INTERNAL_ERROR);
  close_line(put_label_digits(put_text(open_line(0), head), number));
}

void emit_pattern(std::string_view pattern, uint16_t number) {
  Decimal digits(number);
  std::string_view digit_text = digits;
  char* out = open_line(0);
  size_t room = LINE_ROOM - 1;
  // The text between the '#'s goes in pieces.
  for (std::string_view rest = pattern;;) {
    size_t hash = rest.find('#');
    std::string_view piece = rest.substr(0, hash);
    size_t size = piece.size() + (hash == std::string_view::npos ? 0 : digit_text.size());
    if (size > room) fatal_error(Msg::INTERNAL_ERROR);
    room -= size;
    out = put_text(out, piece);
    if (hash == std::string_view::npos) break;
    out = put_text(out, digit_text);
    rest.remove_prefix(hash + 1);
  }
  close_line(out);
}

MemoryOperand::MemoryOperand(const Operand& op, bool upper_word)
    : length_(static_cast<uint16_t>(put_memory_operand(text_, op, upper_word) - text_)) {}

void emit_memory_code(std::string_view head, const Operand& op, std::string_view tail, bool upper_word) {
  // The longest operand, "SS:[BP][DI-65535]", and the heads and tails of
  // the code generator's lines leave the line far from full.
  if (head.size() + tail.size() > LINE_ROOM - 1 - MEMORY_OPERAND_MAX) fatal_error(Msg::INTERNAL_ERROR);
  char* out = put_text(open_line(0), head);
  close_line(put_text(put_memory_operand(out, op, upper_word), tail));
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
