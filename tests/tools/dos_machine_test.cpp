// dosrun's machine run in steps, as the debug adapter runs it: exact steps,
// the program's standard streams handed to the host, and the end of the run
// with the core left as it stopped; a whole run's progress reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dosrun/machine.h"
#include "vasm/assembler.h"

namespace {

// Standard input from a string, output gathered by handle.
class StringStreams : public StandardStreams {
 public:
  explicit StringStreams(std::string input) : input_(std::move(input)) {}
  long read_input(void* buffer, uint16_t count) override {
    size_t n = std::min<size_t>(count, input_.size() - read_);
    std::memcpy(buffer, input_.data() + read_, n);
    read_ += n;
    return static_cast<long>(n);
  }
  bool write_output(int handle, const void* buffer, uint16_t count) override {
    (handle == 1 ? output : error).append(static_cast<const char*>(buffer), count);
    return true;
  }
  std::string output, error;

 private:
  std::string input_;
  size_t read_ = 0;
};

std::vector<uint8_t> image_of(const std::string& body) {
  Assembly assembly = assemble_program("        org     100H\r\n" + body + "        end\r\n");
  EXPECT_FALSE(assembly.refused);
  return {assembly.image.begin(), assembly.image.end()};
}

TEST(DosMachine, StepsExactlyAndHandsTheStreamsToTheHost) {
  // Reads one byte into DS:[200H], writes it to standard output, "!" to
  // standard error, and exits with 7.
  std::vector<uint8_t> image = image_of(
      "        mov     AH,63\r\n        mov     BX,0\r\n        mov     CX,1\r\n        mov     DX,512\r\n"
      "        int     21H\r\n"
      "        mov     AH,64\r\n        mov     BX,1\r\n        int     21H\r\n"
      "        mov     DL,33\r\n        mov     AH,2\r\n        mov     BX,2\r\n"
      "        mov     AH,64\r\n        mov     DX,514\r\n        mov     byte ptr DS:[514],33\r\n"
      "        int     21H\r\n"
      "        mov     AX,19463\r\n        int     21H\r\n");
  StringStreams streams("q");
  DosMachine machine;
  machine.set_streams(&streams);
  ASSERT_TRUE(machine.load(image, ""));
  for (uint64_t step = 1; step <= 4; ++step) {
    cpu8086::StopInfo stop = machine.advance(1);
    EXPECT_EQ(stop.reason, cpu8086::Stop::BUDGET);
    EXPECT_EQ(machine.cpu().instructions(), step);
  }
  EXPECT_EQ(machine.cpu().registers().dx, 512);
  while (!machine.finished()) machine.advance(~0ull);
  EXPECT_EQ(streams.output, "q");
  EXPECT_EQ(streams.error, "!");
  RunResult result = machine.result();
  EXPECT_EQ(result.kind, RunResult::Kind::EXITED);
  EXPECT_EQ(result.exit_code, 7);
}

TEST(DosMachine, AFaultEndsTheRunWithTheCoreWhereItStopped) {
  std::vector<uint8_t> image = image_of("        mov     AX,5\r\n        mov     BL,0\r\n        div     BL\r\n");
  DosMachine machine;
  ASSERT_TRUE(machine.load(image, ""));
  cpu8086::StopInfo stop = machine.advance(~0ull);
  ASSERT_TRUE(machine.finished());
  EXPECT_EQ(stop.reason, cpu8086::Stop::INTERRUPT);
  EXPECT_EQ(stop.at_ip, 0x105);  // mov AX (3 bytes), mov BL (2 bytes), then div
  EXPECT_EQ(machine.result().message, "interrupt 00h (divide error) at 0800:0105");
  EXPECT_EQ(machine.cpu().registers().ax, 5);
}

}  // namespace

TEST(DosMachine, ReportsProgressWithoutChangingTheRun) {
  std::vector<uint8_t> image = image_of("again:  jmp     again\r\n");
  MachineSettings plain;
  plain.instruction_limit = 10000;
  RunResult unreported = run_com_program(image, "", plain);

  MachineSettings reported = plain;
  std::vector<uint64_t> counts;
  reported.progress_every = 3000;
  reported.progress = [&](uint64_t instructions) { counts.push_back(instructions); };
  RunResult result = run_com_program(image, "", reported);

  EXPECT_EQ(counts, (std::vector<uint64_t>{3000, 6000, 9000}));
  EXPECT_EQ(result.kind, RunResult::Kind::LIMIT_REACHED);
  EXPECT_EQ(result.instructions, 10000u);
  EXPECT_EQ(result.message, unreported.message);
}
