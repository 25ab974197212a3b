// The stepper (tools/debugger/stepper.h) driven without a thread: one
// session of breakpoints, the three steps and pause run in slices of
// several sizes, down to a single instruction, comes to the same stops at
// the same instruction counts as in one slice per command.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "debugger/program_build.h"
#include "debugger/stepper.h"
#include "dosrun/machine.h"
#include "scratch_dir.h"

namespace {

using debugger::Command;
using test_support::ScratchDir;

constexpr uint64_t WHOLE = std::numeric_limits<uint64_t>::max();

constexpr const char* PROGRAM = R"(word total;

word fact(word n)
  if n <= 1 then
    return 1;
  end
  return n * fact(n - 1);
end

begin
  total = fact(4);
  total = total + fact(2);
end
)";
constexpr uint32_t FACT_TEST = 4;

struct Stop {
  std::string reason;
  uint32_t line = 0;
  uint16_t bp = 0;
  uint64_t instructions = 0;
  bool operator==(const Stop&) const = default;
};

class DrivenProgram {
 public:
  explicit DrivenProgram(const BuiltProgram& built) : info_(built.info), index_(info_) {
    machine_.load(built.image, "");
    stepper_.emplace(machine_, index_);
  }

  void break_at(const std::vector<uint32_t>& lines) {
    std::set<uint32_t> addresses;
    for (uint32_t line : lines) addresses.insert(*index_.line_address(line));
    stepper_->set_breakpoints(addresses);
  }

  // The command carried out in slices of `budget` instructions.
  Stop run(Command command, uint64_t budget) {
    stepper_->begin(command);
    std::optional<debugger::StopEvent> event;
    while (!(event = stepper_->advance(budget))) {
    }
    cpu8086::Registers r = machine_.cpu().registers();
    return {event->reason, index_.source_line_at(stepper_->stop_ip()), r.bp, machine_.cpu().instructions()};
  }

 private:
  debug_info::DebugInfo info_;
  debug_info::Index index_;
  DosMachine machine_;
  std::optional<debugger::Stepper> stepper_;
};

std::vector<Stop> session(const BuiltProgram& built, uint64_t budget) {
  DrivenProgram program(built);
  program.break_at({FACT_TEST});
  std::vector<Stop> stops;
  for (int depth = 0; depth < 3; ++depth) stops.push_back(program.run(Command::CONTINUE, budget));
  stops.push_back(program.run(Command::STEP_OUT, budget));
  stops.push_back(program.run(Command::NEXT, budget));
  program.break_at({});
  stops.push_back(program.run(Command::STEP_OUT, budget));
  stops.push_back(program.run(Command::STEP_OUT, budget));
  stops.push_back(program.run(Command::NEXT, budget));
  stops.push_back(program.run(Command::STEP_IN, budget));
  stops.push_back(program.run(Command::CONTINUE, budget));
  return stops;
}

TEST(Stepper, StopsDoNotDependOnTheSliceSize) {
  ScratchDir dir;
  dir.write("fact.vld", PROGRAM);
  ProgramBuild build = build_for_debugging(dir.file("fact.vld"));
  ASSERT_TRUE(build.program) << build.error;

  std::vector<Stop> whole = session(*build.program, WHOLE);
  std::vector<std::string> reasons;
  for (const Stop& stop : whole) reasons.push_back(stop.reason + ":" + std::to_string(stop.line));
  // fact(4) calls down to fact(1): the breakpoint at each of 4, 3 and 2, and
  // the step out of fact(2) meets it again in fact(1); next goes on to its
  // return; without breakpoints two steps out leave fact(1) and fact(2) in
  // the middle of their callers' line 7, next comes back to the main
  // program's next line and step in enters fact(2).
  EXPECT_EQ(reasons, (std::vector<std::string>{"breakpoint:4", "breakpoint:4", "breakpoint:4", "breakpoint:4", "step:5",
                                                "step:7", "step:7", "step:12", "step:4", "end:0"}));
  for (uint64_t budget : {1ull, 2ull, 7ull, 100ull}) EXPECT_EQ(session(*build.program, budget), whole) << "slices of " << budget;
}

TEST(Stepper, PauseStopsTheCommandAtItsNextSlice) {
  ScratchDir dir;
  dir.write("loop.vld", "word turns;\nbegin\n  while 1 = 1 do\n    inc turns;\n  end\nend\n");
  ProgramBuild build = build_for_debugging(dir.file("loop.vld"));
  ASSERT_TRUE(build.program) << build.error;
  debug_info::DebugInfo info = build.program->info;
  DosMachine machine;
  machine.load(build.program->image, "");
  debug_info::Index index(info);
  debugger::Stepper stepper(machine, index);
  stepper.begin(Command::CONTINUE);
  EXPECT_FALSE(stepper.advance(10'000)) << "an endless loop goes on";
  uint64_t ran = machine.cpu().instructions();
  EXPECT_EQ(ran, 10'000u);
  stepper.request_pause();
  std::optional<debugger::StopEvent> event = stepper.advance(10'000);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->reason, "pause");
  EXPECT_EQ(machine.cpu().instructions(), ran) << "the pause comes before the next slice runs";
  EXPECT_FALSE(stepper.running());
  stepper.begin(Command::CONTINUE);
  EXPECT_FALSE(stepper.advance(10)) << "the pause was spent on the command it stopped";
}

}  // namespace
