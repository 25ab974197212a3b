// The Veldrin build of lzbench, compiled by veldrin and run in the DOS
// emulator with its fixed file names (VELDRIN.TMP in, VELDRIN.007 out),
// against the native lzbench: the same stream byte for byte and the same
// dots on small inputs (the emulated search is slow), and its stop on a
// missing input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lz_samples.h"
#include "scratch_dir.h"
#include "toolchain.h"

namespace {

using bench_test::Bytes;
using test_support::ProcessRun;
using test_support::ScratchDir;

const std::vector<std::string> EMULATOR_OPTIONS = {"--time-limit", "600"};

struct Sample {
  std::string name;
  Bytes data;
};

// The edge cases of the stream, the final part of 2048 or more bytes with
// and without a block before it, and a few KB of each kind of data.
std::vector<Sample> samples() {
  return {
      {"empty", {}},
      {"one byte", bench_test::to_bytes("A")},
      {"four equal bytes", bench_test::to_bytes("aaaa")},
      {"three letters four times", bench_test::to_bytes("abcabcabcabc")},
      {"run of 100 bytes", Bytes(100, 'z')},
      {"final part of 2067 bytes", bench_test::distinct_pair_bytes(1824)},
      {"one block and a final part", bench_test::distinct_pair_bytes(1825)},
      {"noise", bench_test::random_bytes(2500, 7)},
      {"mixed", bench_test::mixed_bytes(4096, 8)},
  };
}

TEST(LzbenchVeldrin, SameStreamAndDotsAsNative) {
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    ScratchDir dir;
    bench_test::write_bytes(dir.file("VELDRIN.TMP"), sample.data);
    // An older, longer output, which the program must empty.
    bench_test::write_bytes(dir.file("VELDRIN.007"), Bytes(5000, 0xEE));
    const ProcessRun native = test_support::run_process_in(dir.path(), {LZBENCH_PROGRAM, "native.lz", "VELDRIN.TMP"});
    ASSERT_EQ(native.status, 0) << native.err;

    const ProcessRun veldrin = test_support::run_with_veldrin_run(dir.path(), EMULATOR_OPTIONS, LZBENCH_SOURCE);
    ASSERT_EQ(veldrin.status, 0) << veldrin.err;
    EXPECT_EQ(veldrin.out, native.out);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"VELDRIN.007", "VELDRIN.TMP", "native.lz"}));
    EXPECT_TRUE(bench_test::read_bytes(dir.file("VELDRIN.007")) == bench_test::read_bytes(dir.file("native.lz")))
        << "streams differ";
    EXPECT_TRUE(bench_test::read_bytes(dir.file("VELDRIN.TMP")) == sample.data);
  }
}

// No input: status 1, a message naming the input, no dot, and no output
// file created.
TEST(LzbenchVeldrin, MissingInputStops) {
  ScratchDir dir;
  const ProcessRun run = test_support::run_with_veldrin_run(dir.path(), EMULATOR_OPTIONS, LZBENCH_SOURCE);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("lzbench: cannot open input file VELDRIN.TMP\r\n"), std::string::npos) << run.err;
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
