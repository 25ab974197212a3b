// cpu8086-bench [--break LINEAR] [--profile] PROGRAM.COM
//
// Runs a .COM program on the 8086 core alone, in the smallest DOS a
// benchmark needs: the program at 0800:0100 behind a program segment prefix
// whose first word is int 20h, SP = FFFEh over a 0 word, and int 21h
// functions 02h, 09h and 4Ch (int 20h ends too). The program's output goes to
// standard output; the figures to standard error: instructions, seconds,
// millions of instructions per second. --break sets a breakpoint at a
// linear address (hexadecimal; a run that reaches it stops there, status 3),
// to measure what breakpoints cost elsewhere; --profile runs with the
// execution profile on and writes the sum of its counts too. Exit status:
// the program's, or 3 when it stops at anything else; 2 for a bad command line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cpu8086/cpu.h"

namespace {

constexpr uint16_t PSP = 0x0800;

bool load_program(cpu8086::Cpu& cpu, const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::vector<uint8_t> image(0xFF00);
  size_t size = std::fread(image.data(), 1, image.size(), file);
  std::fclose(file);
  cpu.store(cpu8086::linear(PSP, 0x100), image.data(), size);
  const uint8_t int20[2] = {0xCD, 0x20};
  cpu.store(cpu8086::linear(PSP, 0), int20, 2);
  cpu8086::Registers r;
  r.cs = r.ds = r.es = r.ss = PSP;
  r.ip = 0x100;
  r.sp = 0xFFFE;
  cpu.set_registers(r);
  return true;
}

// Serves int 21h; returns false when the program ends, with its status.
bool serve_dos(cpu8086::Cpu& cpu, std::string& out, int& status) {
  cpu8086::Registers r = cpu.registers();
  switch (r.ax >> 8) {
    case 0x02:
      out += static_cast<char>(r.dx & 0xFF);
      return true;
    case 0x09:
      for (uint16_t off = r.dx;; ++off) {
        char c = static_cast<char>(cpu.peek(cpu8086::linear(r.ds, off)));
        if (c == '$') break;
        out += c;
      }
      return true;
    case 0x4C:
      status = r.ax & 0xFF;
      return false;
    default:
      std::fprintf(stderr, "int 21h function %02Xh is not served\n", r.ax >> 8);
      status = 3;
      return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  cpu8086::Cpu cpu;
  bool profile = false;
  int arg = 1;
  for (; arg < argc - 1; ++arg) {
    if (std::strcmp(argv[arg], "--profile") == 0) {
      profile = true;
    } else if (std::strcmp(argv[arg], "--break") == 0 && arg + 1 < argc - 1) {
      cpu.set_breakpoint(static_cast<uint32_t>(std::strtoul(argv[++arg], nullptr, 16)));
    } else {
      break;
    }
  }
  if (arg != argc - 1) {
    std::fprintf(stderr, "usage: cpu8086-bench [--break LINEAR] [--profile] PROGRAM.COM\n");
    return 2;
  }
  if (!load_program(cpu, argv[arg])) {
    std::fprintf(stderr, "cannot read %s\n", argv[arg]);
    return 2;
  }
  cpu.set_profiling(profile);
  cpu.intercept(0x20);
  cpu.intercept(0x21);
  std::string out;
  int status = 0;
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    cpu8086::StopInfo stop = cpu.run(~0ull);
    if (stop.reason == cpu8086::Stop::INTERRUPT && stop.vector == 0x21 && serve_dos(cpu, out, status)) continue;
    if (stop.reason != cpu8086::Stop::INTERRUPT || stop.vector > 0x21 || stop.vector < 0x20) {
      std::fprintf(stderr, "stopped at %04X:%04X\n", stop.at_cs, stop.at_ip);
      status = 3;
    }
    break;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fprintf(stderr, "instructions %llu\nseconds %.2f\nM instructions/s %.0f\n",
               static_cast<unsigned long long>(cpu.instructions()), seconds, cpu.instructions() / seconds / 1e6);
  if (profile) {
    unsigned long long counted = 0;
    for (const cpu8086::ProfileCount& p : cpu.profile()) counted += p.count;
    std::fprintf(stderr, "profiled %llu\n", counted);
  }
  return status;
}
