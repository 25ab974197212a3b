/*
 * Prepares a run's whole address space through the CPU's store calls. HLT filler goes down first,
 * and the vectors, stubs, environment, segment prefix, image and stack word are then written over
 * or between it, so the fills must stay ahead of the rest. The registers come last.
 * region_outside_program later names an address from the same segment constants.
 */
#include "dosrun/memory_map.h"

#include "dosrun/program_segment.h"

namespace {

constexpr uint32_t VECTOR_TABLE_END = 0x400;
constexpr uint32_t STUB_SIZE = 8;
constexpr uint32_t FIRST_STUB_OFFSET = 0x100;

uint32_t paragraph(uint16_t segment) { return static_cast<uint32_t>(segment) << 4; }

void fill(cpu8086::Cpu& cpu, uint32_t from, uint32_t to, uint8_t value) {
  std::vector<uint8_t> bytes(to - from, value);
  cpu.store(from, bytes.data(), bytes.size());
}

void put_stubs_and_vectors(cpu8086::Cpu& cpu) {
  // The counter is wider than a byte because a uint8_t would wrap to 0 after 255 and the loop
  // would not end.
  for (unsigned n = 0; n < 256; ++n) {
    uint8_t vector = static_cast<uint8_t>(n);
    uint16_t offset = stub_offset(vector);
    // The service's flags reach the caller because "retf 2" discards the flags word pushed on
    // entry instead of restoring it.
    const uint8_t stub[STUB_SIZE] = {0xCD, vector, 0xCA, 0x02, 0x00, NO_CODE, NO_CODE, NO_CODE};  // int n; retf 2
    cpu.store(cpu8086::linear(STUB_SEGMENT, offset), stub, sizeof stub);
    // Vector 21h has its stub at offset 100h + 8 * 21h = 208h, so the entry is F4F40208h, stored
    // as 08 02 F4 F4 at address 84h.
    uint32_t entry = initial_vector(vector);
    const uint8_t bytes[4] = {static_cast<uint8_t>(entry), static_cast<uint8_t>(entry >> 8),
                              static_cast<uint8_t>(entry >> 16), static_cast<uint8_t>(entry >> 24)};
    cpu.store(4 * n, bytes, sizeof bytes);
  }
}

void put_environment(cpu8086::Cpu& cpu) {
  const uint8_t empty[4] = {0, 0, 0, 0};  // no strings, then a string count of 0
  cpu.store(paragraph(ENVIRONMENT_SEGMENT), empty, sizeof empty);
}

void set_registers(cpu8086::Cpu& cpu) {
  cpu8086::Registers r;
  // A .COM program expects one segment for everything, with its code starting right behind the
  // 256-byte prefix.
  r.cs = r.ds = r.es = r.ss = PSP_SEGMENT;
  r.ip = COM_OFFSET;
  r.sp = INITIAL_SP;
  cpu.set_registers(r);
}

}  // namespace

uint16_t stub_offset(uint8_t vector) { return static_cast<uint16_t>(FIRST_STUB_OFFSET + STUB_SIZE * vector); }

uint32_t initial_vector(uint8_t vector) { return (static_cast<uint32_t>(STUB_SEGMENT) << 16) | stub_offset(vector); }

void lay_out_memory(cpu8086::Cpu& cpu, const std::vector<uint8_t>& image, const std::string& tail) {
  fill(cpu, VECTOR_TABLE_END, paragraph(PSP_SEGMENT), NO_CODE);
  fill(cpu, paragraph(MEMORY_END_SEGMENT), cpu8086::MEMORY_SIZE, NO_CODE);
  put_stubs_and_vectors(cpu);
  put_environment(cpu);
  auto psp = build_program_segment(PSP_SEGMENT, MEMORY_END_SEGMENT, ENVIRONMENT_SEGMENT, tail);
  cpu.store(paragraph(PSP_SEGMENT), psp.data(), psp.size());
  cpu.store(cpu8086::linear(PSP_SEGMENT, COM_OFFSET), image.data(), image.size());
  const uint8_t zero_word[2] = {0, 0};
  // A near "ret" with the initial stack pops this zero and lands on the int 20h at the start of
  // the prefix.
  cpu.store(cpu8086::linear(PSP_SEGMENT, INITIAL_SP), zero_word, sizeof zero_word);
  set_registers(cpu);
}

// The tests run upward, so each needs only its upper bound: 80FFh is still the prefix, while 8100h
// falls through to the empty string.
std::string region_outside_program(uint32_t address) {
  if (address < VECTOR_TABLE_END) return "the interrupt vector table";
  if (address < paragraph(ENVIRONMENT_SEGMENT)) return "DOS's memory";
  if (address < paragraph(PSP_SEGMENT)) return "the environment";
  if (address < paragraph(PSP_SEGMENT) + PSP_SIZE) return "the program segment prefix";
  if (address >= paragraph(MEMORY_END_SEGMENT)) return "the memory above 640 KB";
  return "";
}
