// The portable and the SSE2 versions of the match search, and the choice of
// the fastest version for the processor at hand (AVX2 comes from
// lz_match_avx2.cpp, built with AVX2 enabled, when the build has it).
#include "lz_match.h"

#include "lz_match_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lz {

#if defined(LZBENCH_HAVE_AVX2)
Match find_match_avx2(const std::uint8_t* window, int cur_pos, int in_len);
#endif

namespace {

#if defined(__SSE2__)
struct Sse2Lanes {
  using Vec = __m128i;
  static constexpr int LANES = 16;
  static Vec splat(std::uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }
  static Vec equal(const std::uint8_t* p, Vec want) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), want);
  }
  static Vec both(Vec a, Vec b) { return _mm_and_si128(a, b); }
  static std::uint32_t bits(Vec v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }
};

Match find_match_sse2(const std::uint8_t* window, int cur_pos, int in_len) {
  return search_window<Sse2Lanes>(window, cur_pos, in_len);
}
#endif

}  // namespace

Match find_match_words(const std::uint8_t* window, int cur_pos, int in_len) {
  return search_window<WordLanes>(window, cur_pos, in_len);
}

MatchSearch sse2_match_search() {
#if defined(__SSE2__)
  return find_match_sse2;
#else
  return nullptr;
#endif
}

MatchSearch avx2_match_search() {
#if defined(LZBENCH_HAVE_AVX2)
  if (__builtin_cpu_supports("avx2")) return find_match_avx2;
#endif
  return nullptr;
}

MatchSearch best_match_search() {
  if (MatchSearch search = avx2_match_search()) return search;
  if (MatchSearch search = sse2_match_search()) return search;
  return find_match_words;
}

}  // namespace lz
