// veldrin-run --profile on a loop of a known trip count: the counts by line
// add up to dosrun's count, and the loop's lines show exactly the
// instructions the .ASM gives them times the trips; the text report names
// the hottest line with its text, and the function totals take in callees.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "scratch_dir.h"
#include "toolchain.h"

using test_support::ScratchDir;
using test_support::shell_quote;

namespace {

const std::string RUN = shell_quote(test_support::tools().veldrin_run);

// Line 5 runs 1000 times, 3 instructions each (load, inc, store); line 8,
// the loop's "end", is its jump back 1000 times and the label's nop once.
const char* const LOOP = R"(word twice(word x)
  return x + x;
end
begin
  word i = 0;
  word turns = 0;
  while i < 1000 do
    inc turns;
    inc i;
  end
  turns = twice(turns);
end
)";

uint64_t instructions_of_line(const nlohmann::json& profile, int line) {
  for (const auto& entry : profile["lines"])
    if (entry["line"] == line) return entry["instructions"].get<uint64_t>();
  return 0;
}

TEST(Profile, CountsAddUpAndALoopShowsItsTripCount) {
  ScratchDir dir;
  dir.write("loop.vld", LOOP);
  test_support::ProcessRun run = test_support::run_shell(dir.path(), RUN + " --count --profile --profile-out p.json loop");
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json profile = nlohmann::json::parse(dir.read("p.json"));
  uint64_t total = profile["instructions"].get<uint64_t>();
  EXPECT_NE(run.err.find("instructions: " + std::to_string(total) + "\n"), std::string::npos) << run.err;
  uint64_t by_lines = 0;
  for (const auto& entry : profile["lines"]) by_lines += entry["instructions"].get<uint64_t>();
  EXPECT_EQ(by_lines, total);
  EXPECT_EQ(instructions_of_line(profile, 8), 3000u);
  EXPECT_EQ(instructions_of_line(profile, 9), 3000u);
  EXPECT_EQ(instructions_of_line(profile, 10), 1001u);

  // The main program with its callee is everything but the program's head.
  const auto& functions = profile["functions"];
  auto function = [&](const std::string& name) {
    for (const auto& f : functions)
      if (f["name"] == name) return f;
    return nlohmann::json();
  };
  uint64_t twice = function("twice")["with_callees"].get<uint64_t>();
  EXPECT_EQ(twice, function("twice")["self"].get<uint64_t>());
  EXPECT_EQ(function("main program")["with_callees"].get<uint64_t>(),
            function("main program")["self"].get<uint64_t>() + twice);

  // The report on standard error: the total, then the hottest line (the
  // loop's condition) with its text.
  EXPECT_NE(run.err.find("profile: " + std::to_string(total) + " instructions"), std::string::npos);
  EXPECT_NE(run.err.find("while i < 1000 do"), std::string::npos) << run.err;
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"loop.vld", "p.json"}));
}

}  // namespace
