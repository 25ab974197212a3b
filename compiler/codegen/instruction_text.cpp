// Instruction lines composed in the writer's output, and the memory operand
// texts of the location kinds.
#include "codegen/instruction_text.h"

#include <cstring>
#include <iterator>

#include "codegen/registers.h"
#include "front/diagnostics.h"
#include "front/writer.h"

namespace {

// How a memory kind names its location, without and with DI: each text
// padded to sixteen bytes, so that it is stored with one fixed-size move.
struct LocationText {
  char text[16];
  uint8_t size;
};

constexpr LocationText location_text(std::string_view form) {
  LocationText stored{};
  for (size_t i = 0; i < form.size(); ++i) stored.text[i] = form[i];
  stored.size = static_cast<uint8_t>(form.size());
  return stored;
}

struct LocationForm {
  LocationText plain;
  LocationText indexed;
};

// Indexed by OperandKind from GLOBAL on.
constexpr OperandKind FIRST_MEMORY_KIND = OperandKind::GLOBAL;
constexpr LocationForm LOCATION_FORMS[] = {
    {location_text("DS:["), location_text("DS:[DI+")},
    {location_text("SS:[BP+"), location_text("SS:[BP][DI+")},
    {location_text("SS:[BP-"), location_text("SS:[BP][DI-")},
    {location_text("ES:[DI+"), location_text("ES:[DI+")},
};

const LocationForm& location_form(OperandKind kind) {
  size_t index = static_cast<size_t>(kind) - static_cast<size_t>(FIRST_MEMORY_KIND);
  if (index >= std::size(LOCATION_FORMS)) internal_error();
  return LOCATION_FORMS[index];
}

constexpr size_t MEMORY_OPERAND_MAX = 17;

// The text of MemoryOperand, stored at out, which has room for sixteen
// bytes more than the form (stored with one move of all sixteen); gives
// its end.
char* put_memory_operand(char* out, const Operand& op, bool upper_word) {
  if (op.kind == OperandKind::POINTED && op.offset == 0 && !upper_word) return put_text(out, "ES:[DI]");
  const LocationForm& form = location_form(op.kind);
  const LocationText& text = op.indexed ? form.indexed : form.plain;
  std::memcpy(out, text.text, sizeof text.text);
  out = put_decimal(out + text.size, location_number(op, upper_word));
  *out++ = ']';
  return out;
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

void emit_label_code(std::string_view head, uint16_t number) {
  if (head.size() + 5 > LINE_ROOM - 1) internal_error();
  close_line(put_label_digits(put_text(open_line(0), head), number));
}

void emit_number_code(std::string_view head, uint16_t number) {
  if (head.size() + 5 > LINE_ROOM - 1) internal_error();
  close_line(put_decimal(put_text(open_line(0), head), number));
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
    if (size > room) internal_error();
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
  if (head.size() + tail.size() > LINE_ROOM - 1 - MEMORY_OPERAND_MAX) internal_error();
  char* out = put_text(open_line(0), head);
  close_line(put_text(put_memory_operand(out, op, upper_word), tail));
}

void restore_address_registers(const Operand& op) {
  if (op.indexed || op.kind == OperandKind::POINTED) restore_register(REG_DI);
  if (op.kind == OperandKind::POINTED) restore_register(REG_ES);
}

void clear_address_registers(const Operand& op) {
  if (op.indexed || op.kind == OperandKind::POINTED) clear_live(REG_DI);
  if (op.kind == OperandKind::POINTED) clear_live(REG_ES);
}
