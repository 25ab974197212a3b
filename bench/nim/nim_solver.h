// The game and the search of the nimbench benchmark.
//
// State: the three global heaps and the move chosen by the search. `solve`
// scans the heaps, then tries every move in the order heap 0..2, take 1..3,
// recursing with the other side to move, and stops at the first move after
// which the opponent loses. It gives back `side` for a won position and
// -`side` for a lost one, and stores the chosen move (for a lost position:
// one stone from the last non-empty heap) through heap_out and count_out.
// There is no table of positions and no other pruning: for 9, 8, 7 the search
// makes exactly 23,757,856 calls.
//
// The header is included by the program and by the tests. A build that
// defines NIMBENCH_COUNT_CALLS (the test build only) also counts the calls
// of solve in `solve_calls`; the benchmark program never defines it.
#pragma once

#include <cstdint>

namespace nim {

inline constexpr int HEAP_COUNT = 3;
inline constexpr int MAX_TAKE = 3;

inline std::int16_t heaps[HEAP_COUNT];
inline std::int16_t move_heap;
inline std::int16_t move_count;

#ifdef NIMBENCH_COUNT_CALLS
inline std::uint64_t solve_calls;
#endif

#if defined(__GNUC__)
#define NIMBENCH_HOT __attribute__((hot))
#else
#define NIMBENCH_HOT
#endif

NIMBENCH_HOT inline std::int16_t solve(std::int16_t side, std::int16_t* heap_out,
                                       std::int16_t* count_out) {
#ifdef NIMBENCH_COUNT_CALLS
  ++solve_calls;
#endif
  // Step 1: counts are never negative, so "more than one non-empty heap or
  // more than one stone" is simply "at least two stones in all".
  int total = 0;
  int last = 0;
  for (int j = 0; j < HEAP_COUNT; ++j) {
    const int count = heaps[j];
    if (count > 0) {
      total += count;
      last = j;
    }
  }
  // Step 2: the moves in order; the first one that leaves the opponent
  // lost is the answer.
  if (total >= 2) {
    const std::int16_t other = static_cast<std::int16_t>(-side);
    for (int j = 0; j < HEAP_COUNT; ++j) {
      for (int k = 1; k <= MAX_TAKE; ++k) {
        if (heaps[j] < k) break;
        heaps[j] = static_cast<std::int16_t>(heaps[j] - k);
        const std::int16_t result = solve(other, heap_out, count_out);
        heaps[j] = static_cast<std::int16_t>(heaps[j] + k);
        if (result == side) {
          *heap_out = static_cast<std::int16_t>(j);
          *count_out = static_cast<std::int16_t>(k);
          return side;
        }
      }
    }
  }
  // Step 3: no winning move, or at most one stone left.
  *heap_out = static_cast<std::int16_t>(last);
  *count_out = 1;
  return static_cast<std::int16_t>(-side);
}

}  // namespace nim
