/*
 * Builds the command tail and the prefix that carries it. The prefix starts as 256 zero bytes and
 * is filled in ascending order of offset, so whatever is not written stays 0.
 */
#include "dosrun/program_segment.h"

#include "dosrun/memory_map.h"

namespace {

constexpr size_t JFT_OFFSET = 0x18;
constexpr size_t JFT_ENTRIES = 20;
constexpr uint8_t UNUSED_HANDLE = 0xFF;

void put_word(std::array<uint8_t, PSP_SIZE>& psp, size_t offset, uint16_t value) {
  // Low byte first, as the 8086 reads words: A000h is stored as 00 A0.
  psp[offset] = static_cast<uint8_t>(value & 0xFF);
  psp[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The end is exclusive: 04h to 16h fills 18 bytes and leaves the word at 16h alone.
void put_no_code(std::array<uint8_t, PSP_SIZE>& psp, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) psp[i] = NO_CODE;
}

void put_empty_name_block(std::array<uint8_t, PSP_SIZE>& psp, size_t offset) {
  psp[offset] = 0;  // default drive
  for (size_t i = 1; i <= 11; ++i) psp[offset + i] = ' ';
}

}  // namespace

std::optional<std::string> command_tail(const std::vector<std::string>& arguments) {
  std::string tail;
  // The arguments "a" and "b" give " a b", four characters; no arguments give an empty tail.
  for (const std::string& arg : arguments) tail += " " + arg;
  if (tail.size() > MAX_COMMAND_TAIL) return std::nullopt;
  return tail;
}

std::array<uint8_t, PSP_SIZE> build_program_segment(uint16_t psp_segment, uint16_t memory_end_segment,
                                                    uint16_t environment_segment, const std::string& tail) {
  std::array<uint8_t, PSP_SIZE> psp{};
  psp[0x00] = 0xCD;  // int 20h
  psp[0x01] = 0x20;
  put_word(psp, 0x02, memory_end_segment);
  put_no_code(psp, 0x04, 0x16);
  put_word(psp, 0x16, psp_segment);
  // Handles 0, 1 and 2, DOS's standard input, output and error, start open; the other 17 are free.
  for (size_t i = 0; i < JFT_ENTRIES; ++i) psp[JFT_OFFSET + i] = i < 3 ? static_cast<uint8_t>(i) : UNUSED_HANDLE;
  put_word(psp, 0x2C, environment_segment);
  put_no_code(psp, 0x2E, 0x32);
  put_word(psp, 0x32, JFT_ENTRIES);
  // Offset, then segment: together a far pointer to the table inside this prefix.
  put_word(psp, 0x34, JFT_OFFSET);
  put_word(psp, 0x36, psp_segment);
  put_no_code(psp, 0x38, 0x50);
  psp[0x50] = 0xCD;  // int 21h
  psp[0x51] = 0x21;
  psp[0x52] = 0xCB;  // retf
  put_no_code(psp, 0x53, 0x5C);
  put_empty_name_block(psp, 0x5C);
  put_empty_name_block(psp, 0x6C);
  // At 126 characters the CR lands on 81h + 7Eh = FFh, the last byte, so a longer tail has to be
  // cut.
  size_t length = tail.size() < MAX_COMMAND_TAIL ? tail.size() : MAX_COMMAND_TAIL;
  psp[0x80] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) psp[0x81 + i] = static_cast<uint8_t>(tail[i]);
  psp[0x81 + length] = 0x0D;
  return psp;
}
