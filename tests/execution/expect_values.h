// Checks on a program run by run_generated: that it ran to its end, and the
// values it left in its first global variables, named in the failure with
// the source that left them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated_run.h"

namespace execution_test {

// The bytes at DS:0 onward after a run of `source`; those the program did
// not store still hold test_support::DATA_FILL.
inline void expect_bytes(const std::string& name, const std::string& source, const std::vector<uint8_t>& expected) {
  const test_support::GeneratedRun run = test_support::run_generated(source);
  if (!run.failure.empty()) {
    ADD_FAILURE() << name << ": " << run.failure << "\nsource:\n" << source;
    return;
  }
  std::vector<uint8_t> bytes(run.data.begin(), run.data.begin() + static_cast<std::ptrdiff_t>(expected.size()));
  EXPECT_EQ(bytes, expected) << name << "\nsource:\n" << source;
}

// The program keeps its results in "word r[N]", its first global: the
// words at DS:0, DS:2, ...
inline void expect_words(const std::string& name, const std::string& source, const std::vector<uint16_t>& expected) {
  const test_support::GeneratedRun run = test_support::run_generated(source);
  if (!run.failure.empty()) {
    ADD_FAILURE() << name << ": " << run.failure << "\nsource:\n" << source;
    return;
  }
  std::vector<uint16_t> words;
  for (size_t i = 0; i < expected.size(); ++i) words.push_back(run.word_at(static_cast<uint16_t>(2 * i)));
  EXPECT_EQ(words, expected) << name << "\nsource:\n" << source;
}

// The program keeps its result in "word r", its first global.
inline void expect_word(const std::string& name, const std::string& source, uint16_t expected) {
  expect_words(name, source, {expected});
}

}  // namespace execution_test
