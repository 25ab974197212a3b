// Every hardware capture in data/v1 runs on the core and passes, flags
// compared under the opcode's flags mask. That holds for all of them,
// undocumented and undefined forms included, so no form is excused here; a
// form that starts to differ fails its file's test, which names the first
// difference. CPU8086_CAPTURES_EVERY=N in the environment runs every Nth
// test of each file alone, from the first: every form still, for a quicker
// run where each capture is a translation of its own (the translating
// core's tests under node).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture.h"

namespace {

std::vector<std::string> capture_files() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(CAPTURE_DIR)) {
    std::string name = entry.path().filename().string();
    if (name.size() > 8 && name.substr(name.size() - 8) == ".json.gz") files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

const cpu8086_check::Metadata& metadata() {
  static const cpu8086_check::Metadata m = cpu8086_check::Metadata::read(std::string(CAPTURE_DIR) + "/metadata.json");
  return m;
}

// CPU8086_CAPTURES_EVERY, or 1 where it is unset or not a positive number.
size_t sample_stride() {
  const char* text = std::getenv("CPU8086_CAPTURES_EVERY");
  if (!text) return 1;
  char* end = nullptr;
  unsigned long every = std::strtoul(text, &end, 10);
  return *text >= '1' && *text <= '9' && *end == '\0' ? every : 1;
}

class Captures : public testing::TestWithParam<std::string> {};

TEST_P(Captures, Pass) {
  std::string path = std::string(CAPTURE_DIR) + "/" + GetParam();
  cpu8086_check::OpcodeInfo info = metadata().for_file(path);
  ASSERT_NE(info.status, "unknown") << "no metadata for " << GetParam();
  std::vector<cpu8086_check::CaptureTest> tests = cpu8086_check::read_captures(path);
  ASSERT_FALSE(tests.empty());
  cpu8086::Cpu cpu;
  cpu8086_check::FileResult result = cpu8086_check::run_file(cpu, tests, info.flags_mask, sample_stride());
  EXPECT_EQ(result.passed, result.tests) << info.status << ", first failure " << result.first_failure;
}

std::string test_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.find(".json"));
  std::replace(name.begin(), name.end(), '.', '_');
  return "op" + name;
}

INSTANTIATE_TEST_SUITE_P(, Captures, testing::ValuesIn(capture_files()), test_name);

// The mask matters: DAA leaves OF undefined, and a capture whose OF differs
// passes only under the mask.
TEST(CaptureMetadata, StatusAndFlagsMaskPerForm) {
  const cpu8086_check::Metadata& m = metadata();
  EXPECT_EQ(m.for_file("x/27.json.gz").flags_mask, 0xF7FF);
  EXPECT_EQ(m.for_file("x/60.json.gz").status, "alias");
  EXPECT_EQ(m.for_file("x/D0.6.json.gz").status, "undocumented");
  EXPECT_EQ(m.for_file("x/F6.4.json.gz").flags_mask, 0xFF2B);
  EXPECT_EQ(m.for_file("x/00.json.gz").flags_mask, 0xFFFF);
  EXPECT_EQ(m.for_file("x/8F.json.gz").status, "normal+undefined");
}

TEST(CaptureCheck, ReportsTheFirstDifference) {
  cpu8086_check::CaptureTest test;
  test.name = "inc ax";
  test.initial.regs = {{"ax", 0x00FF}, {"cs", 0x1000}, {"ip", 0x0010}, {"flags", 0xF002}};
  test.initial.ram = {{0x10010, 0x40}, {0x10011, 0x90}};
  test.final.regs = {{"ax", 0x0101}, {"ip", 0x0011}};  // wrong on purpose: INC gives 0x0100
  test.final.ram = {{0x10010, 0x40}};
  cpu8086::Cpu cpu;
  EXPECT_EQ(cpu8086_check::run_capture(cpu, test, 0x0000), "ax expected 0x0101 got 0x0100");
  test.final.regs["ax"] = 0x0100;
  test.final.ram = {{0x10011, 0x91}};
  EXPECT_EQ(cpu8086_check::run_capture(cpu, test, 0x0000), "byte 0x10011 expected 0x91 got 0x90");
}

// A sample of a file: its every Nth test from the first, a failure named by
// its index in the file; the tests between them never run.
TEST(CaptureCheck, SampleRunsEveryNthTest) {
  cpu8086_check::CaptureTest inc;
  inc.name = "inc ax";
  inc.initial.regs = {{"ax", 0x00FF}, {"cs", 0x1000}, {"ip", 0x0010}, {"flags", 0xF002}};
  inc.initial.ram = {{0x10010, 0x40}, {0x10011, 0x90}};
  inc.final.regs = {{"ax", 0x0100}, {"ip", 0x0011}};
  std::vector<cpu8086_check::CaptureTest> tests(25, inc);
  tests[5].final.regs["ax"] = 0x0101;
  tests[20].final.regs["ax"] = 0x0102;
  cpu8086::Cpu cpu;
  cpu8086_check::FileResult sample = cpu8086_check::run_file(cpu, tests, 0x0000, 10);
  EXPECT_EQ(sample.tests, 3u);
  EXPECT_EQ(sample.passed, 2u);
  EXPECT_EQ(sample.first_failure, "#20 (inc ax): ax expected 0x0102 got 0x0100");
  cpu8086_check::FileResult all = cpu8086_check::run_file(cpu, tests, 0x0000);
  EXPECT_EQ(all.tests, 25u);
  EXPECT_EQ(all.first_failure, "#5 (inc ax): ax expected 0x0101 got 0x0100");
}

// Two cores' states compared, as the tests that hold one core to another
// report them: the first register or byte that differs, or nothing.
TEST(CaptureCheck, FirstDifferenceOfTwoStates) {
  cpu8086::Registers a, b;
  EXPECT_EQ(cpu8086_check::register_difference(a, b), std::nullopt);
  b.ss = 0x1234;
  b.flags = 0xF003;
  EXPECT_EQ(cpu8086_check::register_difference(a, b), "ss expected 0x0000 got 0x1234");
  b.ss = 0;
  EXPECT_EQ(cpu8086_check::register_difference(a, b), "flags expected 0xF002 got 0xF003");
  EXPECT_EQ(cpu8086_check::register_difference(a, b, 0xFFFE), std::nullopt);

  cpu8086::Cpu x, y;
  EXPECT_EQ(cpu8086_check::memory_difference(x.memory(), y.memory()), std::nullopt);
  const uint8_t last = 0x5A;
  y.store(cpu8086::MEMORY_SIZE - 1, &last, 1);
  EXPECT_EQ(cpu8086_check::memory_difference(x.memory(), y.memory()), "byte 0xFFFFF expected 0x00 got 0x5A");
  x.store(0x12345, &last, 1);
  EXPECT_EQ(cpu8086_check::memory_difference(x.memory(), y.memory()), "byte 0x12345 expected 0x5A got 0x00");
}

// Capture files as zlib reads them, under node too: a missing file or
// broken gzip data is refused by its path, and a .gz file that holds no
// gzip data is read as it is.
TEST(CaptureFiles, ReadAsZlibReadsThem) {
  // A folder of its own: the same test runs in other processes at once.
  std::string pattern = (std::filesystem::temp_directory_path() / "capture_files_XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path scratch = pattern;
  const std::string missing = (scratch / "FF.9.json.gz").string();
  const std::string broken = (scratch / "broken.json.gz").string();
  const std::string plain = (scratch / "plain.json.gz").string();
  std::ofstream(broken, std::ios::binary) << "\x1F\x8B\x08\x00 not deflate data";
  std::ofstream(plain) << R"([{"name": "nop", "initial": {"regs": {"ax": 1}}}])";
  for (const auto& [path, message] : {std::pair{missing, "cannot open " + missing},
                                      std::pair{broken, "cannot decompress " + broken}}) {
    try {
      cpu8086_check::read_captures(path);
      ADD_FAILURE() << path << " was read";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
  const std::vector<cpu8086_check::CaptureTest> read = cpu8086_check::read_captures(plain);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].initial.regs.at("ax"), 1);
  std::filesystem::remove_all(scratch);
}

}  // namespace
