// Tests of lzunpack: streams that decode, and malformed streams it refuses
// with exit status 1, a message naming the stream and no output file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lz_samples.h"
#include "process.h"
#include "scratch_dir.h"

namespace {

using bench_test::Bytes;
using test_support::ProcessRun;
using test_support::ScratchDir;
using bench_test::StreamBuilder;

// Writes the stream under a fixed name in the caller's directory and names data.bin beside it as
// the output. The tests rely on both names: they look for stream.lz in the error text and for
// data.bin on disk, so the directory has to outlive those checks.
ProcessRun unpack(const Bytes& stream, const ScratchDir& dir) {
  bench_test::write_bytes(dir.file("stream.lz"), stream);
  return test_support::run_process({LZUNPACK_PROGRAM, dir.file("stream.lz"), dir.file("data.bin")});
}

// A stream with the exact bytes it must decode to; the name only labels failures.
struct GoodStream {
  std::string name;
  Bytes stream;
  Bytes data;
};

// The three parts one after the other, twice.
Bytes repeated(const Bytes& a, const Bytes& b, const Bytes& c) {
  Bytes once = a;
  once.insert(once.end(), b.begin(), b.end());
  once.insert(once.end(), c.begin(), c.end());
  // The second half is appended from a separate vector because inserting a vector's own range into
  // itself is not allowed.
  Bytes twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  return twice;
}

TEST(Lzunpack, DecodesWellFormedStreams) {
  // 16400 bytes in runs of 16, then a copy of their first 34 bytes from
  // 16386 back, the largest distance the format can express.
  const Bytes noise = bench_test::random_bytes(16400, 5);
  StreamBuilder farthest_copy;
  // 16400 is 1025 times 16, so the last slice ends exactly at the end of the noise.
  for (std::size_t at = 0; at < noise.size(); at += 16) farthest_copy.literals(Bytes(noise.begin() + at, noise.begin() + at + 16));
  farthest_copy.copy(34, 16386);
  Bytes farthest_data = noise;
  // The distance counts back from the end of the output, so the copy starts at index 16400 - 16386
  // = 14 and takes bytes 14 to 47.
  farthest_data.insert(farthest_data.end(), noise.end() - 16386, noise.end() - 16386 + 34);
  const Bytes sixteen = bench_test::to_bytes("0123456789abcdef");
  // In copy(length, distance) the two may be equal: copy(3, 3) after abc gives abcabc, and copy(6,
  // 6) then doubles that. The longest copy needs 16 + 16 + 2 = 34 bytes before it. A literal run
  // may follow another when the first has the full 16 bytes.
  const std::vector<GoodStream> cases = {
      {"empty", {}, {}},
      {"one literal", StreamBuilder().literals("A").finished(), bench_test::to_bytes("A")},
      {"copies", StreamBuilder().literals("abc").copy(3, 3).copy(6, 6).finished(),
       bench_test::to_bytes("abcabcabcabc")},
      {"run of 16 then another run", StreamBuilder().literals(sixteen).literals("xy").finished(),
       bench_test::to_bytes("0123456789abcdefxy")},
      {"ending exactly at a code", StreamBuilder().literals("abc").copy(3, 3).cut(), bench_test::to_bytes("abcabc")},
      {"longest copy", StreamBuilder().literals(Bytes(16, 'q')).literals(Bytes(16, 'r')).literals("st").copy(34, 34).finished(),
       repeated(Bytes(16, 'q'), Bytes(16, 'r'), bench_test::to_bytes("st"))},
      {"copy from the farthest distance", farthest_copy.finished(), farthest_data},
  };
  for (const GoodStream& good : cases) {
    SCOPED_TRACE(good.name);
    ScratchDir dir;
    const ProcessRun run = unpack(good.stream, dir);
    // A failure here ends the whole test, so later cases are not tried.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(bench_test::read_bytes(dir.file("data.bin")), good.data);
  }
}

// There is no expected data, since a refused stream must leave no output.
struct BadStream {
  std::string name;
  Bytes stream;
};

TEST(Lzunpack, RefusesMalformedStreams) {
  Bytes extra_padding = StreamBuilder().literals("A").finished();
  extra_padding.push_back(0);
  StreamBuilder seventeen_zeros;
  // 17 + 1 + 6 bits make 24, three whole bytes, so the stream does not end inside a byte.
  seventeen_zeros.bits(0, 17).bits(1, 1).bits(0, 6);
  // After abc, copy(3, 4) would start one byte before the output, and copy(4, 3) would need its
  // own first byte as its fourth. The run cut short announces three literals and holds two.
  const std::vector<BadStream> cases = {
      {"copy before any data", StreamBuilder().copy(3, 3).finished()},
      {"copy reaching before the start", StreamBuilder().literals("abc").copy(3, 4).finished()},
      {"copy running into its own bytes", StreamBuilder().literals("abc").copy(4, 3).finished()},
      {"literal run cut short", StreamBuilder().bits(0, 3).bits(1, 1).bits('a', 8).bits('b', 8).cut()},
      {"copy code cut short", StreamBuilder().literals("abc").bits(1, 1).bits(0, 5).cut()},
      {"more than 16 zero bits", seventeen_zeros.cut()},
      {"padding longer than a byte", extra_padding},
      {"two short literal runs in a row", StreamBuilder().literals("a").literals("b").finished()},
  };
  for (const BadStream& bad : cases) {
    SCOPED_TRACE(bad.name);
    // A new directory for each case keeps one case's data.bin from being taken for another's.
    ScratchDir dir;
    const ProcessRun run = unpack(bad.stream, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("stream.lz"), std::string::npos) << run.err;
    // One newline means the refusal is a single line, with no second message after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("data.bin")));
  }
}

TEST(Lzunpack, MissingStreamIsAnError) {
  ScratchDir dir;
  const ProcessRun run = test_support::run_process({LZUNPACK_PROGRAM, dir.file("missing.lz"), dir.file("data.bin")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("missing.lz"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("data.bin")));
}

// An output that is the stream itself, by name or through a link, is
// refused and the stream kept.
TEST(Lzunpack, NeverWritesOverItsInput) {
  ScratchDir dir;
  const Bytes stream = StreamBuilder().literals("abc").finished();
  bench_test::write_bytes(dir.file("stream.lz"), stream);
  // The link needs an existing file, so the stream is written first. It gives the same file a
  // second name, which comparing path strings would not reveal.
  std::filesystem::create_hard_link(dir.file("stream.lz"), dir.file("linked.lz"));
  for (const std::string& out : {dir.file("stream.lz"), dir.file("linked.lz")}) {
    SCOPED_TRACE(out);
    const ProcessRun run = test_support::run_process({LZUNPACK_PROGRAM, dir.file("stream.lz"), out});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("it is the input"), std::string::npos) << run.err;
    // Checked after each attempt, as both outputs are the same file and the second attempt needs
    // the stream intact.
    EXPECT_EQ(bench_test::read_bytes(dir.file("stream.lz")), stream);
  }
}

}  // namespace
