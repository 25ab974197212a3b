// The 256-byte program segment prefix in front of a .COM program:
//   00h  int 20h (so a near "ret" to offset 0 ends the program)
//   02h  first segment beyond the program's memory
//   16h  parent's segment (its own)       18h  handle table, 20 entries
//   2Ch  environment segment               32h  handle table size and address
//   50h  int 21h, retf                     5Ch, 6Ch  two empty name blocks
//   80h  command tail: length, the characters, CR
// The fields dosrun does not keep (04h-15h: the CP/M entry and the saved
// exit vectors, 2Eh-31h, 38h-4Fh, 53h-5Bh) hold no code (NO_CODE), so that
// a jump there stops. The tail is the arguments, each preceded by one blank.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr size_t PSP_SIZE = 256;
constexpr size_t MAX_COMMAND_TAIL = 126;

// The command tail for the arguments, or nothing when it is too long.
std::optional<std::string> command_tail(const std::vector<std::string>& arguments);

std::array<uint8_t, PSP_SIZE> build_program_segment(uint16_t psp_segment, uint16_t memory_end_segment,
                                                    uint16_t environment_segment, const std::string& tail);
