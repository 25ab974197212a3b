// The pieces every instruction template of the code generator is built
// from: lines of a head and a number or a label, or around a memory operand
// that names an operand's location ("DS:[DI+4]", "SS:[BP-6]", "ES:[DI]",
// ...), composed straight into the writer's output. Internal to the code
// generator.
#pragma once

#include <cstdint>
#include <string_view>

#include "codegen/operand.h"

// A piece of a line of at most 15 bytes, padded to 16 so that it is stored
// with one fixed-size move: the heads and tails of the lines around a
// number or a memory operand.
struct ShortText {
  static constexpr size_t BYTES = 16;
  char text[BYTES] = {};
  uint8_t size = 0;
  constexpr ShortText() = default;
  template <size_t N>
  consteval ShortText(const char (&from)[N]) {
    static_assert(N <= BYTES, "a short text has at most 15 bytes");
    for (size_t i = 0; i + 1 < N; ++i) text[i] = from[i];
    size = static_cast<uint8_t>(N - 1);
  }
};

// The empty piece: a line with no tail.
inline constexpr ShortText NO_TEXT{};

// Writes `head` and `number` in five digits: a jump or call to a label, a
// frame size to be rewritten later.
void emit_label_code(std::string_view head, uint16_t number);

// Writes `head` and `number` in decimal: a constant moved or returned.
void emit_number_code(const ShortText& head, uint16_t number);

// Writes `pattern` with every '#' replaced by `number` in decimal.
void emit_pattern(std::string_view pattern, uint16_t number);

// Writes `head`, the memory operand of op and `tail` as one unlabelled
// line, composed straight in the output. The memory operand names the
// location of a global, parameter, local or pointed-to operand ("DS:[DI+4]",
// "SS:[BP-6]", "ES:[DI]"): its first word, or with `upper_word` the word two
// bytes above it.
void emit_memory_code(const ShortText& head, const Operand& op, const ShortText& tail = NO_TEXT,
                      bool upper_word = false);

// DI (an index, or a pointer's offset) and ES (a pointer's segment) take
// part in the address of an indexed or a pointed-to operand. Before the
// address is used they are brought back from the save stack; once used they
// are no longer live.
void restore_address_registers(const Operand& op);
void clear_address_registers(const Operand& op);
