// An operation is one instruction's body and what it may do to the block
// running it, declared once beside the body:
//
//   template <bool W, bool M>
//   struct MovRmReg {
//     static constexpr Leaves leaves = stores_if(M);
//     static void run(State& s, const Op& op) { ... }
//   };
//
// entry<O>() wraps the body into the Handler that the trait calls for, so a
// body that may store, raise or stop can only be reached through a handler
// that looks for the end of its block, and the decoder ends a block exactly
// where an entry says so (decode() returns the trait).
#pragma once

#include <type_traits>
#include <utility>

#include "cpu8086/state.h"

namespace cpu8086 {

enum class Leaves : uint8_t {
  NEVER,      // changes registers and flags only: the ops after it run on (thread<>)
  MAYBE,      // may store into memory (a store into code ends the block), raise an
              // interrupt or stop the run: the block ends after it when it asked to
              // (thread_checked<>)
  ON_BRANCH,  // a side exit: run() returns true when it jumped, having set ip,
              // and the block goes on otherwise (side_exit<>)
  ALWAYS,     // sets ip itself and ends its block: the decoder ends the block with
              // it (finish<>)
};

// An operation whose only store is to its r/m operand.
constexpr Leaves stores_if(bool memory) { return memory ? Leaves::MAYBE : Leaves::NEVER; }

// A handler and its operation's trait.
struct Entry {
  Handler fn = nullptr;
  Leaves leaves = Leaves::NEVER;
};

template <typename O>
constexpr Entry entry() {
  using Result = decltype(O::run(std::declval<State&>(), std::declval<const Op&>()));
  if constexpr (O::leaves == Leaves::ON_BRANCH) {
    static_assert(std::is_same_v<Result, bool>, "a side exit says whether it jumped");
    return {side_exit<O::run>, O::leaves};
  } else {
    static_assert(std::is_void_v<Result>, "only a side exit returns whether it jumped");
    if constexpr (O::leaves == Leaves::NEVER) return {thread<O::run>, O::leaves};
    else if constexpr (O::leaves == Leaves::MAYBE) return {thread_checked<O::run>, O::leaves};
    else return {finish<O::run>, O::leaves};
  }
}

// Tables of entries by width (W: 0 byte, 1 word) and operand form (M: 0
// register, 1 memory), the choices the decoder makes once.
template <template <bool> class O>
inline constexpr Entry BY_W[2] = {entry<O<false>>(), entry<O<true>>()};

template <template <bool> class O>
inline constexpr Entry BY_M[2] = {entry<O<false>>(), entry<O<true>>()};

template <template <bool, bool> class O>
inline constexpr Entry BY_W_M[2][2] = {{entry<O<false, false>>(), entry<O<false, true>>()},
                                {entry<O<true, false>>(), entry<O<true, true>>()}};

}  // namespace cpu8086
