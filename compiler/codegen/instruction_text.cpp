// Instruction lines composed in the writer's output, and the memory operand
// texts of the location kinds.
#include "codegen/instruction_text.h"

#include <cstring>
#include <iterator>

#include "codegen/registers.h"
#include "front/decimal_digits.h"
#include "front/diagnostics.h"
#include "front/writer.h"

namespace {

// Stores `piece` at out with one move of all its 16 bytes; gives the end of
// its text. `out` needs room for the 16.
char* put_short_text(char* out, const ShortText& piece) {
  std::memcpy(out, piece.text, ShortText::BYTES);
  return out + piece.size;
}

// How a memory kind names its location, without and with DI.
struct LocationForm {
  ShortText plain;
  ShortText indexed;
};

// Indexed by OperandKind from GLOBAL on.
constexpr OperandKind FIRST_MEMORY_KIND = OperandKind::GLOBAL;
constexpr LocationForm LOCATION_FORMS[] = {
    {"DS:[", "DS:[DI+"},
    {"SS:[BP+", "SS:[BP][DI+"},
    {"SS:[BP-", "SS:[BP][DI-"},
    {"ES:[DI+", "ES:[DI+"},
};

const LocationForm& location_form(OperandKind kind) {
  size_t index = static_cast<size_t>(kind) - static_cast<size_t>(FIRST_MEMORY_KIND);
  if (index >= std::size(LOCATION_FORMS)) internal_error();
  return LOCATION_FORMS[index];
}

constexpr size_t MEMORY_OPERAND_MAX = 17;

// The memory operand of op, stored at out, which has room for sixteen bytes
// more than the form; gives its end.
char* put_memory_operand(char* out, const Operand& op, bool upper_word) {
  if (op.kind == OperandKind::POINTED && op.offset == 0 && !upper_word) return put_text(out, "ES:[DI]");
  const LocationForm& form = location_form(op.kind);
  out = put_short_text(out, op.indexed ? form.indexed : form.plain);
  out = put_decimal(out, location_number(op, upper_word));
  *out++ = ']';
  return out;
}

// A line composed by `compose` when the writer's slow path opens it: out of
// line, so that the usual case, the line opening at the end, saves no
// registers for that path's calls.
template <auto compose, typename... Args>
[[gnu::noinline]] void compose_line_slowly(const Args&... args) {
  compose(args...);
}

template <auto compose, typename... Args>
[[gnu::always_inline]] inline void compose_line(const Args&... args) {
  if (!line_opens_at_end()) [[unlikely]] return compose_line_slowly<compose>(args...);
  compose(args...);
}

[[gnu::always_inline]] inline void compose_label_line(const std::string_view& head, const uint16_t& number) {
  close_line(put_label_digits(put_text(open_line(0), head), number));
}

[[gnu::always_inline]] inline void compose_number_line(const ShortText& head, const uint16_t& number) {
  static_assert(ShortText::BYTES + 5 <= LINE_ROOM - 1, "a head and a number fit a line");
  close_line(put_decimal(put_short_text(open_line(0), head), number));
}

[[gnu::always_inline]] inline void compose_memory_line(const ShortText& head, const Operand& op, const ShortText& tail,
                                                       const bool& upper_word) {
  // The head, the longest operand ("SS:[BP][DI-65535]") and the tail, each
  // stored with a move of sixteen bytes, leave the line far from full.
  static_assert(3 * ShortText::BYTES + MEMORY_OPERAND_MAX <= LINE_ROOM - 1, "a memory operand's line fits");
  char* out = put_short_text(open_line(0), head);
  close_line(put_short_text(put_memory_operand(out, op, upper_word), tail));
}

}  // namespace

void emit_label_code(std::string_view head, uint16_t number) {
  if (head.size() + 5 > LINE_ROOM - 1) internal_error();
  compose_line<compose_label_line>(head, number);
}

void emit_number_code(const ShortText& head, uint16_t number) { compose_line<compose_number_line>(head, number); }

void emit_pattern(std::string_view pattern, uint16_t number) {
  char* out = open_line(0);
  size_t room = LINE_ROOM - 1;
  // The text between the '#'s goes in pieces, the digits straight between
  // them, each number counted at the room its digits may take.
  for (std::string_view rest = pattern;;) {
    size_t hash = rest.find('#');
    std::string_view piece = rest.substr(0, hash);
    size_t size = piece.size() + (hash == std::string_view::npos ? 0 : DECIMAL_ROOM);
    if (size > room) internal_error();
    room -= size;
    out = put_text(out, piece);
    if (hash == std::string_view::npos) break;
    out = put_decimal(out, number);
    rest.remove_prefix(hash + 1);
  }
  close_line(out);
}

void emit_memory_code(const ShortText& head, const Operand& op, const ShortText& tail, bool upper_word) {
  compose_line<compose_memory_line>(head, op, tail, upper_word);
}

void restore_address_registers(const Operand& op) {
  if (op.indexed || op.kind == OperandKind::POINTED) restore_register(REG_DI);
  if (op.kind == OperandKind::POINTED) restore_register(REG_ES);
}

void clear_address_registers(const Operand& op) {
  if (op.indexed || op.kind == OperandKind::POINTED) clear_live(REG_DI);
  if (op.kind == OperandKind::POINTED) clear_live(REG_ES);
}
