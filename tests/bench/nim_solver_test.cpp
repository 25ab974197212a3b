// Tests of the nimbench search (nim_solver.h), built with the call counter.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>

#include "nim_solver.h"

namespace {

using Heaps = std::array<int, nim::HEAP_COUNT>;

struct Outcome {
  int result;
  int heap;
  int count;
  std::uint64_t calls;
};

Outcome run_solve(const Heaps& start, int side) {
  for (int j = 0; j < nim::HEAP_COUNT; ++j) nim::heaps[j] = static_cast<std::int16_t>(start[j]);
  nim::move_heap = -7;
  nim::move_count = -7;
  nim::solve_calls = 0;
  const int result = nim::solve(static_cast<std::int16_t>(side), &nim::move_heap, &nim::move_count);
  for (int j = 0; j < nim::HEAP_COUNT; ++j) {
    EXPECT_EQ(nim::heaps[j], start[j]) << "heap " << j << " not put back";
  }
  return Outcome{result, nim::move_heap, nim::move_count, nim::solve_calls};
}

TEST(NimSolver, StartPositionMakesItsNumberOfCalls) {
  const Outcome outcome = run_solve({9, 8, 7}, 1);
  EXPECT_EQ(outcome.calls, 23757856u);
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.heap, 0);
  EXPECT_EQ(outcome.count, 2);
}

struct SmallPosition {
  Heaps heaps;
  int side;
  int result;
  int heap;
  int count;
  std::uint64_t calls;
};

// Worked out by hand from the rules: at most one stone is lost (the move
// reported is one stone from the last non-empty heap, heap 0 when there is
// none); otherwise the first move, by heap and then by take, that leaves the
// opponent lost. Calls: the position itself plus every position tried.
const SmallPosition SMALL_POSITIONS[] = {
    {{0, 0, 0}, 1, -1, 0, 1, 1},
    {{0, 0, 0}, -1, 1, 0, 1, 1},
    {{1, 0, 0}, 1, -1, 0, 1, 1},
    {{0, 1, 0}, 1, -1, 1, 1, 1},
    {{0, 0, 1}, -1, 1, 2, 1, 1},
    {{2, 0, 0}, 1, 1, 0, 1, 2},
    {{2, 0, 0}, -1, -1, 0, 1, 2},
    {{0, 2, 0}, 1, 1, 1, 1, 2},
    {{0, 0, 2}, 1, 1, 2, 1, 2},
    {{1, 1, 0}, 1, 1, 0, 1, 2},
    {{0, 1, 1}, 1, 1, 1, 1, 2},
    {{3, 0, 0}, 1, 1, 0, 2, 4},  // 1 leaves 2 (won for the opponent), 2 leaves 1
    {{4, 0, 0}, 1, 1, 0, 3, 8},  // takes 1, 2 leave 3 and 2; 3 leaves 1
    {{5, 0, 0}, 1, -1, 0, 1, 15},  // every take leaves 4, 3 or 2: lost
    {{1, 1, 1}, 1, -1, 2, 1, 7},  // every move leaves two single stones
};

TEST(NimSolver, SmallPositions) {
  for (const SmallPosition& p : SMALL_POSITIONS) {
    SCOPED_TRACE(testing::Message() << "heaps " << p.heaps[0] << "," << p.heaps[1] << "," << p.heaps[2]
                                    << " side " << p.side);
    const Outcome outcome = run_solve(p.heaps, p.side);
    EXPECT_EQ(outcome.result, p.result);
    EXPECT_EQ(outcome.heap, p.heap);
    EXPECT_EQ(outcome.count, p.count);
    EXPECT_EQ(outcome.calls, p.calls);
  }
}

// A second, independent statement of the rules (positions remembered in a
// table, so written differently from the search) over every position up to
// 6, 6, 6: won or lost, and the move reported.
struct Expected {
  bool won;
  int heap;
  int count;
};

Expected judge(const Heaps& h, std::map<Heaps, Expected>& known) {
  if (auto found = known.find(h); found != known.end()) return found->second;
  int last = 0;
  int stones = 0;
  for (int j = 0; j < nim::HEAP_COUNT; ++j) {
    stones += h[j];
    if (h[j] > 0) last = j;
  }
  Expected verdict{false, last, 1};
  if (stones > 1) {
    for (int j = 0; j < nim::HEAP_COUNT && !verdict.won; ++j) {
      for (int k = 1; k <= nim::MAX_TAKE && k <= h[j]; ++k) {
        Heaps after = h;
        after[j] -= k;
        if (!judge(after, known).won) {
          verdict = Expected{true, j, k};
          break;
        }
      }
    }
  }
  known[h] = verdict;
  return verdict;
}

TEST(NimSolver, AgreesWithTheRulesOnAllSmallPositions) {
  std::map<Heaps, Expected> known;
  for (int a = 0; a <= 6; ++a) {
    for (int b = 0; b <= 6; ++b) {
      for (int c = 0; c <= 6; ++c) {
        const Heaps h{a, b, c};
        const Expected expected = judge(h, known);
        for (int side : {1, -1}) {
          SCOPED_TRACE(testing::Message() << "heaps " << a << "," << b << "," << c << " side " << side);
          const Outcome outcome = run_solve(h, side);
          EXPECT_EQ(outcome.result, expected.won ? side : -side);
          EXPECT_EQ(outcome.heap, expected.heap);
          EXPECT_EQ(outcome.count, expected.count);
        }
      }
    }
  }
}

}  // namespace
