// Tests of the lzbench program: the edge cases of its stream and its dots,
// the command line, its errors, and whole files against the plain reference
// compressor and through the decompressor lzunpack.
#include <gtest/gtest.h>

#include <algorithm>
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

struct Compressed {
  ProcessRun run;
  Bytes stream;
};

Compressed compress_with(const std::string& program, const Bytes& input, const ScratchDir& dir) {
  bench_test::write_bytes(dir.file("input.bin"), input);
  Compressed result;
  result.run = test_support::run_process({program, dir.file("output.lz"), dir.file("input.bin")});
  if (std::filesystem::exists(dir.file("output.lz"))) result.stream = bench_test::read_bytes(dir.file("output.lz"));
  return result;
}

int count_lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The literal runs of an input in which no copy can be found: runs of 16,
// then the rest.
StreamBuilder all_literals(const Bytes& input) {
  StreamBuilder stream;
  for (std::size_t at = 0; at < input.size(); at += 16) {
    stream.literals(Bytes(input.begin() + at, input.begin() + std::min(at + 16, input.size())));
  }
  return stream;
}

struct EdgeCase {
  std::string name;
  Bytes input;
  Bytes stream;
  std::size_t size;  // the stream size worked out by hand; 0 for none
  std::size_t dots;
};

std::vector<EdgeCase> edge_cases() {
  // Without copies every 16 bytes take 145 bits. After the 113th run of 16
  // bytes, 2047 bytes of output are complete (9 bits wait), after the 114th
  // 2065. 1824 bytes make 113 runs in the loop and the 114th after it: all
  // 2067 bytes go out in the last write, without a dot. 1825 bytes make 114
  // runs in the loop: one block with its dot, and a last part of 20 bytes.
  const Bytes no_copy = bench_test::distinct_pair_bytes(1824);
  const Bytes no_copy_longer = bench_test::distinct_pair_bytes(1825);
  return {
      {"empty input", {}, {}, 0, 0},
      {"one byte", bench_test::to_bytes("A"), StreamBuilder().literals("A").finished(), 2, 0},
      {"four equal bytes", bench_test::to_bytes("aaaa"), StreamBuilder().literals("aaaa").finished(), 5, 0},
      {"three letters four times", bench_test::to_bytes("abcabcabcabc"),
       StreamBuilder().literals("abc").copy(3, 3).copy(6, 6).finished(), 9, 0},
      // Copies limited by their distance, by MAX_MATCH and by the end of the
      // data, each from the nearest candidate of the greatest length.
      {"run of 100 bytes", Bytes(100, 'z'),
       StreamBuilder().literals("zzz").copy(3, 3).copy(6, 6).copy(12, 12).copy(24, 24).copy(34, 34).copy(18, 18).finished(),
       0, 0},
      {"final part of 2067 bytes", no_copy, all_literals(no_copy).finished(), 2067, 0},
      {"one block and a final part", no_copy_longer, all_literals(no_copy_longer).finished(), 2068, 1},
  };
}

TEST(LzbenchProgram, EdgeCases) {
  for (const EdgeCase& edge : edge_cases()) {
    SCOPED_TRACE(edge.name);
    ScratchDir dir;
    const Compressed result = compress_with(LZBENCH_PROGRAM, edge.input, dir);
    EXPECT_EQ(result.run.status, 0);
    EXPECT_EQ(result.run.err, "");
    EXPECT_EQ(result.run.out, std::string(edge.dots, '.'));
    EXPECT_EQ(result.stream, edge.stream);
    if (edge.size) {
      EXPECT_EQ(result.stream.size(), edge.size);
    }
  }
}

TEST(LzbenchProgram, FewerThanTwoNamesTouchNoFile) {
  ScratchDir dir;
  bench_test::write_bytes(dir.file("data"), bench_test::to_bytes("kept as it is"));
  const std::vector<std::vector<std::string>> command_lines = {{LZBENCH_PROGRAM}, {LZBENCH_PROGRAM, "data"},
                                                               {LZBENCH_PROGRAM, "new.lz"}};
  for (const auto& args : command_lines) {
    SCOPED_TRACE(testing::Message() << args.size() - 1 << " names");
    const ProcessRun run = test_support::run_process_in(dir.path(), args);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"data"});
    EXPECT_EQ(bench_test::read_bytes(dir.file("data")), bench_test::to_bytes("kept as it is"));
  }
}

// Each error stops the program with exit status 1, one line on standard
// error naming the file, no dot, and nothing encoded.
TEST(LzbenchProgram, Errors) {
  ScratchDir dir;
  bench_test::write_bytes(dir.file("input.bin"), bench_test::random_bytes(10000, 3));
  std::filesystem::create_directory(dir.path() / "folder");
  struct ErrorCase {
    std::string name;
    std::string output;
    std::string input;
    std::string named;
  };
  std::vector<ErrorCase> cases = {
      {"missing input", "output.lz", "missing.bin", "missing.bin"},
      {"output in a missing folder", "nowhere/output.lz", "input.bin", "nowhere/output.lz"},
      {"input that cannot be read", "output.lz", "folder", "folder"},
  };
  if (std::filesystem::exists("/dev/full")) cases.push_back({"output that cannot be written", "/dev/full", "input.bin", "/dev/full"});
  for (const ErrorCase& error : cases) {
    SCOPED_TRACE(error.name);
    std::filesystem::remove(dir.path() / "output.lz");
    const ProcessRun run = test_support::run_process_in(dir.path(), {LZBENCH_PROGRAM, error.output, error.input});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(count_lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find(error.named), std::string::npos) << run.err;
    if (std::filesystem::exists(dir.path() / "output.lz")) {
      EXPECT_EQ(std::filesystem::file_size(dir.path() / "output.lz"), 0u);
    }
  }
  // A missing input leaves an existing output alone.
  bench_test::write_bytes(dir.file("output.lz"), bench_test::to_bytes("old"));
  const ProcessRun run = test_support::run_process_in(dir.path(), {LZBENCH_PROGRAM, "output.lz", "missing.bin"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(bench_test::read_bytes(dir.file("output.lz")), bench_test::to_bytes("old"));
}

struct Sample {
  std::string name;
  Bytes data;
};

// More than SLIDE_AT bytes each, so the window slides; the mixed one more
// than 64 KB, beyond the range of the 16-bit counters.
std::vector<Sample> samples() {
  return {
      {"noise", bench_test::random_bytes(24000, 1)},
      {"text", bench_test::text_bytes(40000, 2)},
      {"runs", bench_test::run_bytes(30000, 3)},
      {"mixed", bench_test::mixed_bytes(70000, 4)},
  };
}

// The same stream and the same dots as the plain C version, and the stream
// decodes to the input.
TEST(LzbenchProgram, MatchesReferenceAndRoundTrips) {
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    ScratchDir dir;
    const Compressed native = compress_with(LZBENCH_PROGRAM, sample.data, dir);
    ASSERT_EQ(native.run.status, 0) << native.run.err;
    const Compressed reference = compress_with(LZ_REFERENCE_PROGRAM, sample.data, dir);
    ASSERT_EQ(reference.run.status, 0) << reference.run.err;
    EXPECT_TRUE(native.stream == reference.stream) << "streams differ";
    EXPECT_EQ(native.run.out, reference.run.out);
    EXPECT_EQ(native.run.out, std::string(native.run.out.size(), '.'));
    // The dots are the 2048-byte blocks written in the loop; the last part,
    // written after it, is shorter than two blocks.
    const std::size_t in_loop = native.run.out.size() * 2048;
    EXPECT_LE(in_loop, native.stream.size());
    EXPECT_LT(native.stream.size() - in_loop, 4096u);

    const ProcessRun unpacked =
        test_support::run_process({LZUNPACK_PROGRAM, dir.file("output.lz"), dir.file("back.bin")});
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_TRUE(bench_test::read_bytes(dir.file("back.bin")) == sample.data) << "round trip differs";
  }
}

}  // namespace
