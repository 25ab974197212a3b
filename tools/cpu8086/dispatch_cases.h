// The numbering of the switched dispatch's cases (CPU8086_SWITCHED_DISPATCH,
// see state.h): the decoder gives each op its case, dispatch.cpp has a case
// for each number. Only the switched build includes it.
#pragma once

#include "cpu8086/superinstructions.h"

namespace cpu8086 {

// The cases of the switched dispatch: every row's entries, once for the rows
// that share them (as aliases do); entry i of the row of opcode `code` is
// case first[code] + i. Then the superinstructions, SUPERINSTRUCTIONS[i]
// case first_group + i. The ops of run control come last: the exit of every
// block and the pseudo-ops (state.h).
struct Cases {
  static constexpr uint32_t MAX = 512;
  Handler at[MAX] = {};
  uint16_t first[256] = {};
  uint16_t first_group = 0;
  uint32_t size = 0;
};

constexpr Cases number_cases() {
  Cases cases;
  for (unsigned code = 0; code < 256; ++code) {
    const Row& row = OPCODES[code];
    if (!row.entries) continue;
    unsigned earlier = 0;
    while (earlier < code && OPCODES[earlier].entries != row.entries) ++earlier;
    if (earlier < code) {
      cases.first[code] = cases.first[earlier];
      continue;
    }
    cases.first[code] = static_cast<uint16_t>(cases.size);
    for (uint32_t i = 0; i < entries_of(row.select); ++i) cases.at[cases.size++] = row.entries[i].fn;
  }
  cases.first_group = static_cast<uint16_t>(cases.size);
  for (const Superinstruction& group : SUPERINSTRUCTIONS) cases.at[cases.size++] = group.fn;
  for (Handler fn : {fall_out, break_before, count_entry}) cases.at[cases.size++] = fn;
  return cases;
}

inline constexpr Cases CASES = number_cases();
inline constexpr uint16_t FALL_OUT_CASE = static_cast<uint16_t>(CASES.size - 3);
inline constexpr uint16_t BREAK_CASE = static_cast<uint16_t>(CASES.size - 2);
inline constexpr uint16_t COUNT_CASE = static_cast<uint16_t>(CASES.size - 1);
static_assert(CASES.size <= Cases::MAX);

}  // namespace cpu8086
