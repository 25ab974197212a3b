// Reading capture text: the members a test needs, whatever else stands
// beside them, and a clear refusal of text that is not JSON or not of the
// capture files' shape.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "capture_reader.h"

namespace {

using cpu8086_check::parse_captures;

// One text carries all the variations at once: unknown members before, between and after the
// needed ones, members in another order, and members left out. Each expectation below then picks
// out one of them.
TEST(CaptureReader, SkipsWhatItDoesNotNeed) {
  const std::vector<cpu8086_check::CaptureTest> tests = parse_captures(R"([
    {"name": "add cl, ah", "bytes": [0, 225], "extra": {"ram": [[1, 2]], "regs": {"ax": 9}},
     "initial": {"regs": {"ax": 13212, "flags": 64663}, "ram": [[1048577, 7, "note"], [975394, 225]], "queue": [1]},
     "final": {"regs": {"cx": 47835}, "ram": []}, "hash": "3cef", "idx": 0},
    {"final": {"ram": [[5, 255, [1, {"a": null}]]]}, "name": "second"}
  ])");
  // Fatal on a mismatch, since the lines below index both elements.
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0].name, "add cl, ah");
  // The skipped "extra" object holds a "regs" with an "ax" of its own, 9; it must be passed over
  // whole and not reach this map.
  EXPECT_EQ(tests[0].initial.regs.size(), 2u);
  EXPECT_EQ(tests[0].initial.regs.at("ax"), 13212);
  EXPECT_EQ(tests[0].initial.regs.at("flags"), 64663);
  // Addresses wrap at 1 MB, as the core's memory does.
  const std::vector<std::pair<uint32_t, uint8_t>> ram = {{0x00001, 7}, {975394, 225}};
  // 1048577 is 1048576 + 1, so it comes out as address 1. Comparing whole vectors also holds the
  // pairs to the order of the text, and the third element "note" is dropped.
  EXPECT_EQ(tests[0].initial.ram, ram);
  EXPECT_EQ(tests[0].final.regs.at("cx"), 47835);
  EXPECT_TRUE(tests[0].final.ram.empty());
  EXPECT_EQ(tests[1].name, "second");
  // A test without "initial" is accepted and its registers stay empty.
  EXPECT_TRUE(tests[1].initial.regs.empty());
  EXPECT_EQ(tests[1].final.ram, (std::vector<std::pair<uint32_t, uint8_t>>{{5, 255}}));
  EXPECT_TRUE(parse_captures(" [ ] ").empty());
}

TEST(CaptureReader, RefusesOtherShapes) {
  struct Case {
    const char* text;
    const char* said;  // part of the reason given
  };
  // The last case puts a valid empty test first, so "#1" shows that tests are counted from 0.
  const Case cases[] = {
      {"", "parse error"},
      {R"([{"name": "x"})", "parse error"},
      {R"([{"name": "x"}] x)", "parse error"},
      {R"({"opcodes": {}})", "expected an array of tests, got an object"},
      {"7", "expected an array of tests, got a number"},
      {"[[1]]", "expected a test object, got an array"},
      {R"([{"name": 5}])", "expected a string, got a number in test #0"},
      {R"([{"initial": []}])", "expected an object, got an array"},
      {R"([{"initial": {"regs": [1]}}])", "expected an object, got an array"},
      {R"([{"initial": {"regs": {"ax": "1"}}}])", "expected a register's value, got a string"},
      {R"([{"initial": {"regs": {"ax": 1.5}}}])", "expected a register's value, got a fraction"},
      {R"([{"final": {"ram": {"1": 2}}}])", "expected an array, got an object"},
      {R"([{"final": {"ram": [7]}}])", "expected an [address, value] pair, got a number"},
      {R"([{"final": {"ram": [[1]]}}])", "expected an [address, value] pair, got a shorter array"},
      {R"([{}, {"final": {"ram": [[1, "2"]]}}])", "expected a number, got a string in test #1"},
  };
  for (const Case& c : cases) {
    // Only std::runtime_error is caught; an exception of another type leaves the loop and fails
    // the test.
    try {
      parse_captures(c.text);
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << "read without complaint: " << c.text;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << c.text << "\n" << error.what();
    }
  }
}

}  // namespace
