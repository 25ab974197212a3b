/*
 * Takes a source through compiling, assembling and execution, and gives up with `failure` set at
 * the first of these that goes wrong. During execution run_to_exit stands in for DOS: the CPU
 * stops at an intercepted interrupt, the loop serves it and resumes, or ends the run. Memory must
 * be laid out and filled and the vectors intercepted before that loop starts; the data segment is
 * copied out only after an exit.
 */
#include "generated_run.h"

#include <memory>

#include "cpu8086/cpu.h"
#include "dosrun/hex_text.h"
#include "dosrun/memory_map.h"
#include "text/cp866.h"
#include "in_process_compile.h"
#include "vasm/assembler.h"

namespace test_support {

namespace {

// Enough for every fragment the tests run; a program that loops for ever
// stops here instead of hanging the test.
constexpr uint64_t INSTRUCTION_BUDGET = 10'000'000;

// The generated head puts DS 4096 paragraphs above CS.
constexpr uint16_t DATA_SEGMENT = PSP_SEGMENT + 0x1000;

std::string stop_text(const cpu8086::StopInfo& stop) {
  // This first text stands for BUDGET, which run_to_exit handles itself and does not pass here.
  const char* reason = "the instruction budget was spent";
  switch (stop.reason) {
    case cpu8086::Stop::BUDGET: break;
    case cpu8086::Stop::HALT: reason = "HLT"; break;
    case cpu8086::Stop::PORT_IO: reason = "port I/O"; break;
    case cpu8086::Stop::INTERRUPT: reason = "an interrupt the host does not serve"; break;
    case cpu8086::Stop::REQUESTED: reason = "a stop request"; break;
    case cpu8086::Stop::STACK_WRAP: reason = "the stack wrapped"; break;
    case cpu8086::Stop::BREAKPOINT: reason = "a breakpoint"; break;
    case cpu8086::Stop::WATCH: reason = "a data watch"; break;
  }
  return std::string("the run stopped: ") + reason + " at " + hex(stop.at_cs, 4) + ":" + hex(stop.at_ip, 4);
}

// Runs the laid-out program to its exit; false with `run.failure` set when
// it stops otherwise.
bool run_to_exit(cpu8086::Cpu& cpu, GeneratedRun& run) {
  // The budget covers the whole run, not each resume, so a program that prints for ever ends too:
  // after 4,000,000 instructions the next resume gets 6,000,000.
  for (;;) {
    uint64_t done = cpu.instructions();
    if (done >= INSTRUCTION_BUDGET) break;
    cpu8086::StopInfo stop = cpu.run(INSTRUCTION_BUDGET - done);
    if (stop.reason == cpu8086::Stop::BUDGET) continue;  // the count is looked at above
    if (stop.reason != cpu8086::Stop::INTERRUPT) {
      run.failure = stop_text(stop);
      return false;
    }
    if (stop.vector == 0x20) {
      run.exit_code = 0;
      return true;
    }
    cpu8086::Registers registers = cpu.registers();
    // AH selects the function and AL carries the exit code: AX = 4C05h gives function 4Ch and exit
    // code 5.
    uint8_t function = static_cast<uint8_t>(registers.ax >> 8);
    if (stop.vector == 0x21 && function == 0x4C) {
      run.exit_code = registers.ax & 0xFF;
      return true;
    }
    if (stop.vector == 0x21 && function == 0x02) {
      run.printed.push_back(static_cast<char>(registers.dx & 0xFF));
      continue;
    }
    run.failure = stop_text(stop) + " (vector " + hex(stop.vector, 4) + ", AX " + hex(registers.ax, 4) + ")";
    return false;
  }
  run.failure = "the run took more than " + std::to_string(INSTRUCTION_BUDGET) + " instructions";
  return false;
}

}  // namespace

GeneratedRun run_generated(std::string_view source) {
  GeneratedRun run;
  const CompileRun compiled = compile_in_process(source);
  // Status 0 without an output file is a failure too, since nothing could be assembled.
  if (compiled.status != 0 || !compiled.has_output) {
    run.failure = "the compilation failed with status " + std::to_string(compiled.status) + ": " +
                  decode_cp866(compiled.console);
    return run;
  }
  const Assembly assembly = assemble_program(compiled.output);
  if (assembly.refused) {
    run.failure = describe_assembly_refusal(*assembly.refused, "SOURCE.ASM") + "\n" + compiled.output;
    return run;
  }

  auto cpu = std::make_unique<cpu8086::Cpu>();
  lay_out_memory(*cpu, std::vector<uint8_t>(assembly.image.begin(), assembly.image.end()), "");
  // 10000h bytes cover every offset of the segment; filling after the layout keeps the layout from
  // overwriting the pattern.
  const std::vector<uint8_t> fill(0x10000, DATA_FILL);
  cpu->store(cpu8086::linear(DATA_SEGMENT, 0), fill.data(), fill.size());
  // The counter is wider than a byte because a uint8_t would wrap to 0 and never reach 256.
  for (unsigned vector = 0; vector < 256; ++vector) cpu->intercept(static_cast<uint8_t>(vector));
  cpu->stop_on_stack_wrap();
  if (!run_to_exit(*cpu, run)) {
    run.failure += "\n" + compiled.output;
    return run;
  }
  // After a failed run `data` stays empty, so byte_at and word_at throw there.
  run.data.resize(0x10000);
  cpu->load(cpu8086::linear(DATA_SEGMENT, 0), run.data.data(), run.data.size());
  return run;
}

}  // namespace test_support
