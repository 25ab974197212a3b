// Copies of a field of a register-held value into the accumulator or the
// second-operand registers, each case's lines composed when compiling.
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

constexpr ReceiverRegisters RECEIVER_REGISTERS[] = {{"AL", "AH", "AX"}, {"BL", "BH", "BX"}};

// The move of one two-letter register into another; no line when they are
// the same.
consteval StoredLine move_line(std::string_view to, std::string_view from) {
  if (to == from) return StoredLine{};
  char text[] = "mov     ..,..";
  text[8] = to[0];
  text[9] = to[1];
  text[11] = from[0];
  text[12] = from[1];
  return StoredLine(std::string_view(text, sizeof text - 1));
}

// The lines of one receiver, width and offset, in order; `allowed` is
// clear where the width does not allow the offset.
struct HeldMove {
  bool allowed = false;
  StoredLine lines[2];
};

constexpr uint16_t MAX_OFFSET = 3;

consteval HeldMove held_move(const ReceiverRegisters& to, uint16_t width, uint16_t offset) {
  if (width == 1) return {true, {move_line(to.low, HELD_BYTES[offset]), {}}};
  if (offset == 0 || offset == 2) return {true, {move_line(to.word, HELD_WORDS[offset]), {}}};
  // A word across the two registers: AH is its low byte, DL its high one.
  if (offset == 1) return {true, {move_line(to.low, "AH"), move_line(to.high, "DL")}};
  return {};
}

// By receiver, width - 1 and offset.
struct HeldMoves {
  HeldMove moves[2][2][MAX_OFFSET + 1];
};

consteval HeldMoves make_held_moves() {
  HeldMoves table;
  for (uint16_t receiver = 0; receiver < 2; ++receiver) {
    for (uint16_t width = 1; width <= 2; ++width) {
      for (uint16_t offset = 0; offset <= MAX_OFFSET; ++offset) {
        table.moves[receiver][width - 1][offset] = held_move(RECEIVER_REGISTERS[receiver], width, offset);
      }
    }
  }
  return table;
}

constexpr HeldMoves HELD_MOVES = make_held_moves();

}  // namespace

void move_held_bytes(uint16_t offset, uint16_t width, Receiver receiver) {
  if (width < 1 || width > 2 || offset > MAX_OFFSET) refuse_without_code();
  const HeldMove& move = HELD_MOVES.moves[receiver == Receiver::SECONDARY][width - 1][offset];
  if (!move.allowed) refuse_without_code();
  for (const StoredLine& line : move.lines) {
    if (!line.empty()) emit_stored_line(line);
  }
}
