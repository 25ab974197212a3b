// lzbench OUT IN: compresses the file IN into the file OUT with the LZ77
// scheme of the benchmark: an exhaustive search of the last 16 KB for the
// longest earlier copy of the bytes ahead, and a bit stream of literal runs
// (L zero bits, a one bit, L bytes) and copies (a one bit, 5 bits length - 3,
// 14 bits distance - 3), most significant bit first, padded with zero bits.
//
// Standard output carries one "." for each 2048-byte block written during the
// encoding loop and nothing else. With fewer than two arguments no file is
// touched. An input that cannot be opened, an output that cannot be created,
// a failed read or a failed write stop the program at once with a one-line
// message naming the file on standard error and exit status 1.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lz_format.h"
#include "lz_match.h"

namespace {

using namespace lz;

// The compressor state.
std::uint8_t window[WINDOW_SIZE];
std::uint16_t in_len = 0;
std::uint16_t cur_pos = 0;
std::uint16_t lit_start = 0;
std::uint8_t out_buffer[OUT_BUFFER_SIZE];
std::uint16_t out_len = 0;
std::uint16_t bit_acc = 0;
std::int16_t bit_pos = 15;

// The two files and the search chosen for this processor.
int output_fd = -1;
int input_fd = -1;
const char* output_name = nullptr;
const char* input_name = nullptr;
MatchSearch find_match = nullptr;

[[noreturn]] void fail(const char* what, const char* name, int error) {
  std::fprintf(stderr, "lzbench: %s %s: %s\n", what, name, std::strerror(error));
  std::exit(1);
}

// Reads up to `size` bytes, stopping early only at the end of the file, so
// that the stream does not depend on how the system hands out the data.
int read_block(std::uint8_t* data, int size) {
  int done = 0;
  while (done < size) {
    const ssize_t got = read(input_fd, data + done, static_cast<size_t>(size - done));
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("cannot read input file", input_name, errno);
    }
    if (got == 0) break;
    done += static_cast<int>(got);
  }
  return done;
}

void write_block(const std::uint8_t* data, int size) {
  int done = 0;
  while (done < size) {
    const ssize_t put = write(output_fd, data + done, static_cast<size_t>(size - done));
    if (put < 0) {
      if (errno == EINTR) continue;
      fail("cannot write output file", output_name, errno);
    }
    done += static_cast<int>(put);
  }
}

void show_block_written() {
  while (write(STDOUT_FILENO, ".", 1) < 0 && errno == EINTR) {
  }
}

// Appends the `count` low bits of value (count 1 to 16), most significant
// first. A byte goes to out_buffer only when a later call needs its room.
void put_bits(unsigned value, int count) {
  value &= (1u << count) - 1;
  if (count > 8) {
    put_bits(value >> 8, count - 8);
    value &= 0xFF;
    count = 8;
  }
  if (bit_pos < 8) {
    out_buffer[out_len++] = static_cast<std::uint8_t>(bit_acc >> 8);
    bit_acc = static_cast<std::uint16_t>((bit_acc & 0xFF) << 8);
    bit_pos = static_cast<std::int16_t>(bit_pos + 8);
  }
  bit_acc = static_cast<std::uint16_t>(bit_acc + (value << (bit_pos - count + 1)));
  bit_pos = static_cast<std::int16_t>(bit_pos - count);
}

// The pending literals, window[lit_start .. cur_pos), as one literal run.
void put_literal_run() {
  const int run = cur_pos - lit_start;
  for (int k = 0; k < run; ++k) put_bits(0, 1);
  put_bits(1, 1);
  for (int k = lit_start; k < cur_pos; ++k) put_bits(window[k], 8);
  lit_start = cur_pos;
}

void compress() {
  for (;;) {
    // 1. A full block of output goes to the file.
    if (out_len >= BLOCK_SIZE) {
      write_block(out_buffer, BLOCK_SIZE);
      show_block_written();
      std::memmove(out_buffer, out_buffer + BLOCK_SIZE, out_len - BLOCK_SIZE);
      out_len = static_cast<std::uint16_t>(out_len - BLOCK_SIZE);
    }
    // 2. The window slides down by one block.
    if (cur_pos >= SLIDE_AT) {
      std::memmove(window, window + BLOCK_SIZE, in_len - BLOCK_SIZE);
      in_len = static_cast<std::uint16_t>(in_len - BLOCK_SIZE);
      cur_pos = static_cast<std::uint16_t>(cur_pos - BLOCK_SIZE);
      lit_start = static_cast<std::uint16_t>(lit_start - BLOCK_SIZE);
    }
    // 3. Little left ahead: the next block of input.
    if (cur_pos + LOOKAHEAD >= in_len) {
      in_len = static_cast<std::uint16_t>(in_len + read_block(window + in_len, BLOCK_SIZE));
    }
    // 4. Everything is encoded.
    if (cur_pos >= in_len) break;
    // 5. The longest earlier copy of the bytes ahead.
    const Match match = find_match(window, cur_pos, in_len);
    // 6. The pending literals, before a copy or when there are 16 of them.
    if (lit_start < cur_pos && (match.length >= MIN_MATCH || cur_pos - lit_start > MAX_RUN - 1)) {
      put_literal_run();
    }
    // 7. A copy, or one more pending literal.
    if (match.length >= MIN_MATCH) {
      put_bits(1, 1);
      put_bits(static_cast<unsigned>(match.length - MIN_MATCH), LENGTH_BITS);
      put_bits(static_cast<unsigned>(cur_pos - match.position - MIN_DIST), DISTANCE_BITS);
      cur_pos = static_cast<std::uint16_t>(cur_pos + match.length);
      lit_start = cur_pos;
    } else {
      ++cur_pos;
    }
  }
  // 8. The last pending literals.
  if (lit_start < cur_pos) put_literal_run();
  // 9. The waiting bits, padded with zero bits to whole bytes.
  if (bit_pos < 15) put_bits(0, 16);
  // 10. The rest of the output in one piece, without a dot.
  if (out_len > 0) write_block(out_buffer, out_len);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lzbench OUT IN\n");
    return 1;
  }
  output_name = argv[1];
  input_name = argv[2];
  find_match = best_match_search();

  // The input is opened first, so that a missing input leaves the output alone.
  input_fd = open(input_name, O_RDONLY);
  if (input_fd < 0) fail("cannot open input file", input_name, errno);
  output_fd = open(output_name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (output_fd < 0) fail("cannot create output file", output_name, errno);

  compress();

  close(input_fd);
  if (close(output_fd) != 0) fail("cannot write output file", output_name, errno);
  return 0;
}
