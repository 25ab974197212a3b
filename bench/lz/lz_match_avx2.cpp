// The AVX2 version of the match search: 32 candidates at a time. This file
// alone is built with AVX2 enabled; it is only called after the processor
// has been seen to support AVX2 (lz_match.cpp).
#include <immintrin.h>

#include "lz_match_search.h"

namespace lz {
namespace {

struct Avx2Lanes {
  using Vec = __m256i;
  static constexpr int LANES = 32;
  static Vec splat(std::uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
  static Vec equal(const std::uint8_t* p, Vec want) {
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), want);
  }
  static Vec both(Vec a, Vec b) { return _mm256_and_si256(a, b); }
  static std::uint32_t bits(Vec v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
};

}  // namespace

Match find_match_avx2(const std::uint8_t* window, int cur_pos, int in_len);

Match find_match_avx2(const std::uint8_t* window, int cur_pos, int in_len) {
  return search_window<Avx2Lanes>(window, cur_pos, in_len);
}

}  // namespace lz
