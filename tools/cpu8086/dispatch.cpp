// The switched dispatch (CPU8086_SWITCHED_DISPATCH, see state.h): run_ops
// runs ops in one loop over a switch on Op::id, whose cases are numbered
// from the opcode table (Cases in dispatch_cases.h), each case calling its handler
// directly so that the handler, and the operation it wraps, are inlined into
// it. The threaded build does not use this file.
#include "cpu8086/dispatch_cases.h"

namespace cpu8086 {

namespace {

// END_OF_RUN's case, the first after the table's.
constexpr uint16_t END_CASE = static_cast<uint16_t>(CASES.size);
static_assert(END_CASE < Cases::MAX);

// Case I's handler, called directly and inlined into its case.
template <uint32_t I>
[[gnu::always_inline]] inline const Op* step(State& s, const Op* op) {
  if constexpr (I < CASES.size) {
    constexpr Handler FN = CASES.at[I];
    return FN(s, op);
  } else {
    __builtin_unreachable();
  }
}

// The loop; a case for every number below Cases::MAX, END_CASE the one that
// leaves it, those past it never reached. (The preprocessor writes the case
// labels: C++ cannot make them from a pack.)
const Op* dispatch_ops(State& s, const Op* op) {
#define CASE(I)                                \
  case I:                                      \
    if constexpr (I == END_CASE) return s.end; \
    op = step<I>(s, op);                       \
    break;
#define CASES_8(I) CASE(I) CASE(I + 1) CASE(I + 2) CASE(I + 3) CASE(I + 4) CASE(I + 5) CASE(I + 6) CASE(I + 7)
#define CASES_64(I) \
  CASES_8(I) CASES_8(I + 8) CASES_8(I + 16) CASES_8(I + 24) CASES_8(I + 32) CASES_8(I + 40) CASES_8(I + 48) CASES_8(I + 56)
  static_assert(Cases::MAX == 512);
  for (;;) {
    switch (op->id) {
      CASES_64(0) CASES_64(64) CASES_64(128) CASES_64(192) CASES_64(256) CASES_64(320) CASES_64(384) CASES_64(448)
      default: __builtin_unreachable();
    }
  }
#undef CASES_64
#undef CASES_8
#undef CASE
}

}  // namespace

const Op END_OF_RUN = [] {
  Op op;
  op.id = END_CASE;
  return op;
}();

// Called through a pointer the optimiser cannot see through. Otherwise a
// whole-module optimiser inlines the loop into its callers, up to the entry
// that runs a whole program, and a WebAssembly engine, which puts its
// optimised compilation of a function to use only from the function's next
// call on, would run the program to its end in the first, quick compilation
// (several times slower).
const Op* (*volatile const run_ops)(State&, const Op*) = dispatch_ops;

}  // namespace cpu8086
