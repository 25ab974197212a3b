// Copies of a field of a register-held value into the accumulator or the
// second-operand registers.
#include "codegen/held_value.h"

#include <string_view>

#include "codegen/instruction_text.h"
#include "compilation.h"
#include "front/diagnostics.h"
#include "front/writer.h"

namespace {

// The byte registers in the order of the bytes of DX:AX.
constexpr std::string_view HELD_BYTES[] = {"AL", "AH", "DL", "DH"};
// The word registers at byte 0 and byte 2 of DX:AX.
constexpr std::string_view HELD_WORDS[] = {"AX", "", "DX"};

struct ReceiverRegisters {
  std::string_view low, high, word;
};

constexpr ReceiverRegisters ACCUMULATOR_REGISTERS{"AL", "AH", "AX"};
constexpr ReceiverRegisters SECONDARY_REGISTERS{"BL", "BH", "BX"};

// Every register name here has two letters: the line, as stored, is a
// fixed text with the four letters set in it.
void move(std::string_view to, std::string_view from) {
  if (to.size() != 2 || from.size() != 2) internal_error();
  if (to[0] == from[0] && to[1] == from[1]) return;
  char line[] = "        mov     ..,..\r\n";
  line[16] = to[0];
  line[17] = to[1];
  line[19] = from[0];
  line[20] = from[1];
  emit_stored_line(line, sizeof line - 1);
}

}  // namespace

void move_held_bytes(uint16_t offset, uint16_t width, Receiver receiver) {
  const ReceiverRegisters& to = receiver == Receiver::ACCUMULATOR ? ACCUMULATOR_REGISTERS : SECONDARY_REGISTERS;
  if (width == 1 && offset <= 3) {
    move(to.low, HELD_BYTES[offset]);
  } else if (width == 2 && (offset == 0 || offset == 2)) {
    move(to.word, HELD_WORDS[offset]);
  } else if (width == 2 && offset == 1) {
    // A word across the two registers: AH is its low byte, DL its high one.
    move(to.low, "AH");
    move(to.high, "DL");
  } else {
    refuse_without_code();
  }
}
