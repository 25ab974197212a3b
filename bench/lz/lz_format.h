// The constants of the lzbench compressor: the sizes of its buffers and
// blocks, and the limits of the two kinds of code in its stream (a literal
// run of 1 to MAX_RUN bytes; a copy of MIN_MATCH to MAX_MATCH bytes from
// MIN_DIST to MAX_DIST bytes back).
#pragma once

namespace lz {

inline constexpr int WINDOW_SIZE = 32768;
inline constexpr int OUT_BUFFER_SIZE = 4096;

inline constexpr int BLOCK_SIZE = 2048;
inline constexpr int SLIDE_AT = 18432;
inline constexpr int LOOKAHEAD = 34;
inline constexpr int MIN_MATCH = 3;
inline constexpr int MAX_MATCH = 34;
inline constexpr int MIN_DIST = 3;
inline constexpr int MAX_DIST = 16386;
inline constexpr int MAX_RUN = 16;

inline constexpr int LENGTH_BITS = 5;
inline constexpr int DISTANCE_BITS = 14;

}  // namespace lz
