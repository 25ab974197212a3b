// The one algorithm behind every version of the match search (see
// lz_match.h), written over a "lanes" type that compares one byte of many
// consecutive candidates at once:
//   Vec            a vector holding one byte per lane
//   LANES          the number of lanes (at most 32)
//   splat(b)       b in every lane
//   equal(p, v)    lanes where p[lane] == v[lane]
//   both(a, b)     lanes set in a and in b
//   bits(a)        the set lanes as a bit mask, lane 0 in bit 0
//
// Candidates are taken from the nearest (cur_pos - MIN_DIST) to the farthest,
// and a candidate replaces the best one only when it is strictly longer; this
// gives the same result as the plain search in increasing order with ties to
// the later candidate. The nearest candidates (distance below the length cap)
// are limited by their distance and are compared one at a time; all farther
// ones share the cap and are compared LANES at a time: first on bytes 0, 1, 2
// and on the byte that would have to extend the best match, then the lanes
// that pass byte by byte, all together, until none is left.
//
// Everything here has internal linkage and uses no library templates, so
// that the translation unit built for AVX2 shares no code with the others.
#pragma once

#include <cstdint>
#include <cstring>

#include "lz_format.h"
#include "lz_match.h"

namespace lz {
namespace {

inline int smaller(int a, int b) { return a < b ? a : b; }

inline int highest_lane(std::uint32_t mask) {
#if defined(__GNUC__)
  return 31 - __builtin_clz(mask);
#else
  int lane = 31;
  while (!(mask & (std::uint32_t{1} << lane))) --lane;
  return lane;
#endif
}

// The scalar comparison of one candidate limited to `limit` bytes; it only
// counts when it beats best_len, so it starts with the byte that would have
// to extend the best match (none when the limit leaves no room for it).
inline int candidate_length(const std::uint8_t* candidate, const std::uint8_t* ahead, int limit,
                            int best_len) {
  if (best_len >= limit || candidate[best_len] != ahead[best_len]) return 0;
  int j = 0;
  while (j < limit && candidate[j] == ahead[j]) ++j;
  return j;
}

template <class Lanes>
Match search_window(const std::uint8_t* window, int cur_pos, int in_len) {
  using Vec = typename Lanes::Vec;
  constexpr int LANES = Lanes::LANES;

  Match best{0, 0};
  if (cur_pos < MIN_DIST) return best;
  const int cap = smaller(MAX_MATCH, in_len - cur_pos);
  if (cap < MIN_MATCH) return best;

  const std::uint8_t* const ahead = window + cur_pos;
  const int lowest = cur_pos > MAX_DIST ? cur_pos - MAX_DIST : 0;
  int best_len = MIN_MATCH - 1;  // a candidate counts only when longer
  int best_pos = 0;

  // Near candidates, distance MIN_DIST up to cap - 1: the limit is the
  // distance. Going outwards the limit grows, and the best length so far is
  // below the limit of every candidate still to come.
  int i = cur_pos - MIN_DIST;
  const int near_end = cur_pos - cap + 1 > lowest ? cur_pos - cap + 1 : lowest;
  for (; i >= near_end; --i) {
    const int j = candidate_length(window + i, ahead, cur_pos - i, best_len);
    if (j > best_len) {
      best_len = j;
      best_pos = i;
    }
  }

  // Far candidates, distance cap and more, down to `lowest`.
  const int far_top = cur_pos - cap;
  const int far_count = far_top - lowest + 1;
  if (far_count > 0 && far_count < LANES) {
    for (i = far_top; i >= lowest; --i) {
      const int j = candidate_length(window + i, ahead, cap, best_len);
      if (j > best_len) {
        best_len = j;
        best_pos = i;
      }
    }
  } else if (far_count >= LANES) {
    Vec want[MAX_MATCH];
    for (int k = 0; k < cap; ++k) want[k] = Lanes::splat(ahead[k]);
    // The byte that a longer match must also have; once the best reaches
    // the cap, the last byte (no candidate can be longer then).
    int extend = smaller(best_len, cap - 1);

    // Finds the longest of the lanes in `alive` (all equal on bytes 0, 1, 2
    // and `extend`) by comparing the lanes together byte by byte.
    auto resolve = [&](int first, std::uint32_t alive) {
      int k = MIN_MATCH;
      for (; k < cap; ++k) {
        const std::uint32_t next = alive & Lanes::bits(Lanes::equal(window + first + k, want[k]));
        if (!next) break;
        alive = next;
      }
      if (k > best_len) {
        best_len = k;
        best_pos = first + highest_lane(alive);
        extend = smaller(best_len, cap - 1);
      }
    };
    auto lanes_passing = [&](int first) {
      const Vec v = Lanes::both(
          Lanes::both(Lanes::equal(window + first, want[0]), Lanes::equal(window + first + 1, want[1])),
          Lanes::both(Lanes::equal(window + first + 2, want[2]),
                      Lanes::equal(window + first + extend, want[extend])));
      return Lanes::bits(v);
    };

    int first = far_top - LANES + 1;
    for (; first >= lowest; first -= LANES) {
      const std::uint32_t alive = lanes_passing(first);
      if (alive) resolve(first, alive);
    }
    // The last candidates, fewer than LANES: one more group starting at
    // `lowest`, keeping only the lanes not compared yet.
    const int rest = first + LANES - lowest;
    if (rest > 0) {
      const std::uint32_t alive = lanes_passing(lowest) & ((std::uint32_t{1} << rest) - 1);
      if (alive) resolve(lowest, alive);
    }
  }

  if (best_len >= MIN_MATCH) best = Match{best_len, best_pos};
  return best;
}

// Eight lanes in a 64-bit word; portable.
struct WordLanes {
  using Vec = std::uint64_t;
  static constexpr int LANES = 8;
  static constexpr std::uint64_t LOW7 = 0x7F7F7F7F7F7F7F7FULL;

  static Vec splat(std::uint8_t b) { return 0x0101010101010101ULL * b; }
  static Vec load(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
  }
  // The high bit of every byte that is equal, exactly (no borrow between bytes).
  static Vec equal(const std::uint8_t* p, Vec want) {
    const std::uint64_t x = load(p) ^ want;
    return ~(((x & LOW7) + LOW7) | x | LOW7);
  }
  static Vec both(Vec a, Vec b) { return a & b; }
  static std::uint32_t bits(Vec v) {
    return static_cast<std::uint32_t>(((v >> 7) * 0x0102040810204080ULL) >> 56);
  }
};

}  // namespace
}  // namespace lz
