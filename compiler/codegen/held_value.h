// Moves between the registers that hold a computed value and the ones an
// operation needs it in. A value held in registers occupies AL, AX or DX:AX;
// a structure field of it starts at some byte of DX:AX (0 AL, 1 AH, 2 DL,
// 3 DH) and is copied into AL/AX for the accumulator or BL/BX for the
// second operand. Internal to the code generator.
#pragma once

#include <cstdint>

enum class Receiver { ACCUMULATOR, SECONDARY };

// Writes the moves that bring `width` (1 or 2) bytes starting at byte
// `offset` of DX:AX into the receiver; no line where they are already there.
// An offset the width does not allow is refused (refuse_without_code). Touches no
// register flag.
void move_held_bytes(uint16_t offset, uint16_t width, Receiver receiver);
