// Every version of the lzbench match search against the plain search:
// compare every candidate in increasing order, byte by byte, and keep the
// last one of the greatest length.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lz_format.h"
#include "lz_match.h"
#include "lz_samples.h"

namespace {

using bench_test::Bytes;

lz::Match plain_search(const Bytes& window, int cur_pos, int in_len) {
  int best_len = 0;
  int best_pos = 0;
  const int first = cur_pos > lz::MAX_DIST ? cur_pos - lz::MAX_DIST : 0;
  for (int i = first; i <= cur_pos - lz::MIN_DIST; ++i) {
    int j = 0;
    while (j < lz::MAX_MATCH && i + j < cur_pos && cur_pos + j < in_len && window[cur_pos + j] == window[i + j]) ++j;
    if (j >= best_len) {
      best_len = j;
      best_pos = i;
    }
  }
  return best_len >= lz::MIN_MATCH ? lz::Match{best_len, best_pos} : lz::Match{0, 0};
}

struct Version {
  std::string name;
  lz::MatchSearch search;
};

std::vector<Version> versions() {
  std::vector<Version> all{{"words", lz::find_match_words}};
  if (lz::MatchSearch sse2 = lz::sse2_match_search()) all.push_back({"sse2", sse2});
  if (lz::MatchSearch avx2 = lz::avx2_match_search()) all.push_back({"avx2", avx2});
  return all;
}

// A window of the compressor's size holding `content` from position 0.
Bytes make_window(const Bytes& content) {
  Bytes window(lz::WINDOW_SIZE, 0);
  std::copy(content.begin(), content.begin() + std::min<std::size_t>(content.size(), window.size()), window.begin());
  return window;
}

void expect_all_versions_agree(const Bytes& window, int cur_pos, int in_len, const std::string& what) {
  const lz::Match expected = plain_search(window, cur_pos, in_len);
  // The searches get exactly the valid bytes, so that a read beyond them is
  // caught by the sanitizer build.
  const Bytes valid(window.begin(), window.begin() + in_len);
  for (const Version& version : versions()) {
    const lz::Match got = version.search(valid.data(), cur_pos, in_len);
    EXPECT_TRUE(got.length == expected.length && got.position == expected.position)
        << version.name << " on " << what << " at cur_pos " << cur_pos << ", in_len " << in_len << ": got length "
        << got.length << " at " << got.position << ", expected length " << expected.length << " at "
        << expected.position;
  }
}

// Bytes from a small alphabet, so that long matches and many ties occur.
Bytes few_letters(std::size_t size, int letters, std::uint64_t seed) {
  Bytes out = bench_test::random_bytes(size, seed);
  for (std::uint8_t& b : out) b = static_cast<std::uint8_t>('a' + b % letters);
  return out;
}

struct WindowKind {
  std::string name;
  Bytes content;
};

std::vector<WindowKind> window_kinds() {
  const std::size_t size = 20600;
  return {
      {"noise", bench_test::random_bytes(size, 11)},
      {"two letters", few_letters(size, 2, 12)},
      {"four letters", few_letters(size, 4, 13)},
      {"text", bench_test::text_bytes(size, 14)},
      {"runs", bench_test::run_bytes(size, 15)},
      {"mixed", bench_test::mixed_bytes(size, 16)},
  };
}

// Positions at the start (fewer candidates than one group of lanes, and the
// limit by distance), near the end of the data (the limit by in_len), and
// throughout the window up to the last position the compressor searches at.
TEST(LzMatch, AllVersionsAgreeWithThePlainSearch) {
  for (const WindowKind& kind : window_kinds()) {
    const Bytes window = make_window(kind.content);
    for (int cur = 0; cur < 120; ++cur) {
      for (int ahead : {1, 2, 3, 4, 7, 33, 34, 35, 200}) expect_all_versions_agree(window, cur, cur + ahead, kind.name);
    }
    bench_test::Bytes picks = bench_test::random_bytes(4 * 48, 99);
    for (int n = 0; n < 48; ++n) {
      const int cur = 120 + static_cast<int>((picks[4 * n] | picks[4 * n + 1] << 8 | picks[4 * n + 2] << 16) %
                                             (lz::SLIDE_AT - 120));
      const int ahead = 1 + picks[4 * n + 3] % 40;
      expect_all_versions_agree(window, cur, cur + ahead, kind.name);
      expect_all_versions_agree(window, cur, cur + 2048, kind.name);
    }
    for (int cur : {lz::MAX_DIST - 1, lz::MAX_DIST, lz::MAX_DIST + 1, lz::MAX_DIST + 40, lz::SLIDE_AT - 1}) {
      expect_all_versions_agree(window, cur, cur + 2082, kind.name);
    }
    if (HasFailure()) return;
  }
}

// A copy planted exactly MAX_DIST back is found; one byte farther it is not
// a candidate any more.
TEST(LzMatch, FarthestCandidateIsMaxDistBack) {
  const int cur = lz::SLIDE_AT - 100;
  for (int back : {lz::MAX_DIST, lz::MAX_DIST + 1}) {
    Bytes window = make_window(bench_test::random_bytes(lz::SLIDE_AT + 100, 21));
    for (int k = 0; k < 12; ++k) window[cur - back + k] = window[cur + k];
    const lz::Match plain = plain_search(window, cur, cur + 100);
    if (back == lz::MAX_DIST) {
      EXPECT_EQ(plain.length, 12);
      EXPECT_EQ(plain.position, cur - back);
    } else {
      EXPECT_LT(plain.length, 12);
    }
    expect_all_versions_agree(window, cur, cur + 100, "planted copy " + std::to_string(back) + " back");
  }
}

// A run of one byte: the limit by distance near cur_pos, ties going to the
// nearest candidate of the greatest length.
TEST(LzMatch, RunOfOneByte) {
  const Bytes window = make_window(Bytes(3000, 'z'));
  for (int cur : {3, 5, 6, 20, 33, 34, 35, 36, 67, 68, 100, 2900}) {
    for (int ahead : {1, 3, 10, 34, 100}) {
      const lz::Match plain = plain_search(window, cur, cur + ahead);
      const int longest = std::min({lz::MAX_MATCH, ahead, cur});
      if (longest >= lz::MIN_MATCH) {
        EXPECT_EQ(plain.length, longest);
        EXPECT_EQ(plain.position, cur - longest);
      }
      expect_all_versions_agree(window, cur, cur + ahead, "run");
    }
  }
}

}  // namespace
