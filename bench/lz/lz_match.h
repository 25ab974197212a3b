// The match search of lzbench: for the bytes at cur_pos, the longest earlier
// copy among the candidates max(0, cur_pos - MAX_DIST) .. cur_pos - MIN_DIST.
//
// A candidate i matches for j bytes: window[i + k] == window[cur_pos + k] for
// every k < j, where j stops at MAX_MATCH, at cur_pos - i (a copy never runs
// into the bytes it encodes) and at in_len - cur_pos. The result is the
// greatest j over all candidates, ties going to the candidate nearest to
// cur_pos, together with that candidate: exactly what comparing every
// candidate in increasing order and keeping the last one of the greatest
// length gives. The compressor only tells copies (length MIN_MATCH or more)
// from no copy, so when no candidate matches for MIN_MATCH bytes the result
// is length 0, position 0.
//
// Every candidate is compared; the implementations differ only in how many
// at a time (8 with 64-bit words, 16 with SSE2, 32 with AVX2). A candidate is
// first compared on its first three bytes and on the byte that would have to
// extend the best match found so far; only the ones that pass are compared
// byte by byte further. Only window[max(0, cur_pos - MAX_DIST) .. in_len) is
// read.
#pragma once

#include <cstdint>

namespace lz {

struct Match {
  int length;
  int position;
};

using MatchSearch = Match (*)(const std::uint8_t* window, int cur_pos, int in_len);

// The portable version, comparing 8 candidates at a time in 64-bit words.
Match find_match_words(const std::uint8_t* window, int cur_pos, int in_len);

// The vector versions; null where the build or the processor lacks them.
MatchSearch sse2_match_search();
MatchSearch avx2_match_search();

// The fastest version this processor runs.
MatchSearch best_match_search();

}  // namespace lz
