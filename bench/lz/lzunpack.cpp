// lzunpack IN OUT: decodes an lzbench stream, checking it as it goes.
// Exit status 0, 1 (below) or 125 for a usage error.
//
// The stream is a sequence of codes, bits taken most significant first:
//   literal run  L zero bits (1 <= L <= 16), a one bit, L bytes of 8 bits
//   copy         a one bit, 5 bits length - 3, 14 bits distance - 3
// and ends after its last code with 0 to 8 zero bits that fill up its last
// byte: meeting the end of the data exactly at the end of a code, or while
// counting the zero bits of a literal run, ends the stream.
//
// A stream that breaks the format is refused with a message and exit status
// 1, and no output is written: a run or a copy cut short by the end of the
// data, more than 16 zero bits, more than 8 bits of padding, a copy that
// reaches before the start of the data or runs into the bytes it produces,
// and a literal run right after a literal run of fewer than 16 bytes (the
// encoder would have written them as one). Every read is checked against the
// size of the data. The output is written under a temporary name beside OUT
// and renamed over it once whole, so an old OUT is never left cut.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_conventions.h"
#include "common/whole_files.h"
#include "dos/dos_file.h"

namespace {

constexpr int MAX_RUN = 16;
constexpr int MAX_PADDING = 8;
constexpr int LENGTH_BITS = 5;
constexpr int DISTANCE_BITS = 14;
constexpr int MIN_LENGTH = 3;
constexpr int MIN_DISTANCE = 3;

class BitReader {
 public:
  explicit BitReader(std::string_view data) : data_(data) {}

  std::uint64_t bits_left() const { return data_.size() * 8 - position_; }
  std::uint64_t position() const { return position_; }

  // The next `count` bits (at most 16) as a number; bits_left() must allow it.
  unsigned take(int count) {
    unsigned value = 0;
    for (int k = 0; k < count; ++k) {
      const auto byte = static_cast<std::uint8_t>(data_[position_ / 8]);
      value = (value << 1) | ((byte >> (7 - position_ % 8)) & 1u);
      ++position_;
    }
    return value;
  }

 private:
  std::string_view data_;
  std::uint64_t position_ = 0;
};

std::string at_bit(std::uint64_t position) { return " (at bit " + std::to_string(position) + ")"; }

// Decodes the whole stream into `out`; gives back an empty text, or what is
// wrong with the stream.
std::string decode(std::string_view stream, std::vector<std::uint8_t>& out) {
  BitReader reader(stream);
  bool after_short_run = false;
  while (reader.bits_left() > 0) {
    const std::uint64_t start = reader.position();
    if (reader.take(1) == 1) {
      if (reader.bits_left() < LENGTH_BITS + DISTANCE_BITS) {
        return "copy code cut short by the end of the data" + at_bit(start);
      }
      const unsigned length = reader.take(LENGTH_BITS) + MIN_LENGTH;
      const unsigned distance = reader.take(DISTANCE_BITS) + MIN_DISTANCE;
      if (distance > out.size()) {
        return "copy of distance " + std::to_string(distance) + " reaches before the start of the data" +
               at_bit(start);
      }
      if (length > distance) {
        return "copy of length " + std::to_string(length) + " runs into the bytes it produces" + at_bit(start);
      }
      const std::size_t from = out.size() - distance;
      for (unsigned k = 0; k < length; ++k) out.push_back(out[from + k]);
      after_short_run = false;
      continue;
    }
    int zeros = 1;
    bool ended = false;
    for (;;) {
      if (reader.bits_left() == 0) {
        ended = true;
        break;
      }
      if (reader.take(1) == 1) break;
      if (++zeros > MAX_RUN) return "more than 16 zero bits" + at_bit(start);
    }
    if (ended) {
      if (zeros > MAX_PADDING) return "more than 8 zero bits of padding at the end" + at_bit(start);
      break;
    }
    if (after_short_run) return "literal run right after a literal run of fewer than 16 bytes" + at_bit(start);
    if (reader.bits_left() < static_cast<std::uint64_t>(8 * zeros)) {
      return "literal run of " + std::to_string(zeros) + " bytes cut short by the end of the data" + at_bit(start);
    }
    for (int k = 0; k < zeros; ++k) out.push_back(static_cast<std::uint8_t>(reader.take(8)));
    after_short_run = zeros < MAX_RUN;
  }
  return {};
}

const char* const USAGE =
    "usage: lzunpack IN OUT\n"
    "\n"
    "Decodes IN, a stream written by lzbench, into OUT, checking the stream as\n"
    "it goes: a stream that breaks the format is refused with the reason and\n"
    "the bit where it breaks, and OUT is not written.\n"
    "\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 decoded; 1 a malformed stream or a file that cannot be read\n"
    "or written; 125 a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  OperandLine line = read_operands(argc, argv, "lzunpack", USAGE, {"IN", "OUT"});
  if (line.status >= 0) return line.status;
  const char* in = line.values[0].c_str();
  const char* out = line.values[1].c_str();
  if (names_same_file(in, out)) {
    std::fprintf(stderr, "lzunpack: cannot create %s: it is the input\n", out);
    return 1;
  }
  std::string stream;
  if (!read_whole_file(in, stream)) {
    std::fprintf(stderr, "lzunpack: cannot read %s: %s\n", in, std::strerror(errno));
    return 1;
  }
  std::vector<std::uint8_t> data;
  const std::string problem = decode(stream, data);
  if (!problem.empty()) {
    std::fprintf(stderr, "lzunpack: %s: malformed stream: %s\n", in, problem.c_str());
    return 1;
  }
  // The output is whole or absent: an old file of that name is replaced
  // only once every byte is written.
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  if (!write_file_atomically(out, bytes)) {
    std::fprintf(stderr, "lzunpack: cannot create %s: %s\n", out, std::strerror(errno));
    return 1;
  }
  return 0;
}
