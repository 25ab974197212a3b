// nimbench: solves the take-away position 9, 8, 7 by exhaustive search and
// writes the move found and whether it wins, as "%1u%1u%1c" with no line end
// ("02+": take two stones from heap 0, the first player wins). No input.
#include <cstdio>

#include "nim_solver.h"

int main() {
  nim::heaps[0] = 9;
  nim::heaps[1] = 8;
  nim::heaps[2] = 7;
  const int result = nim::solve(1, &nim::move_heap, &nim::move_count);
  std::printf("%1u%1u%1c", static_cast<unsigned>(nim::move_heap),
              static_cast<unsigned>(nim::move_count), result > 0 ? '+' : '-');
  return 0;
}
