// The Operand: how the expression compiler describes a value to the code
// generator, from the moment a primary is read until it is loaded, stored or
// combined. `kind` decides which fields mean something.
#pragma once

#include <cstdint>

enum class OperandKind : uint8_t {
  CONST,    // an immediate; offset = the value. is_value clear: NULL
  REG,      // computed into AL/AX/DX:AX; offset = first byte (0 AL, 1 AH, 2 DL, 3 DH), held_size
  POOL,     // far address of a string constant; offset = its string_pool offset
  GLOBAL,   // DS:[offset] (+DI when indexed)
  PARAM,    // SS:[BP+displacement] (+DI when indexed); the displacement is above 0
  LOCAL,    // SS:[BP+displacement] (+DI when indexed); 0 or below, for locals lie below BP
  POINTED,  // ES:[DI+offset]; always indexed
};

struct Operand {
  uint16_t type = 0;  // type table index
  OperandKind kind = OperandKind::CONST;
  uint16_t offset = 0;       // CONST, REG, POOL, GLOBAL, POINTED: see OperandKind
  int32_t displacement = 0;  // PARAM, LOCAL: from BP
  int16_t held_size = 0;     // REG only: 1, 2 or 4 bytes held
  uint16_t ref_level = 0;    // 0 a plain value, n a far reference of n levels
  bool indexed = false;      // DI takes part in the address
  bool is_value = true;      // clear: the operand is an address
};

// The kinds that name a location in memory, and the two of them in the frame.
bool is_memory_kind(OperandKind kind);
bool is_frame_kind(OperandKind kind);

// The operand `bytes` further into the object it names (a field of it).
void advance_operand(Operand& op, uint16_t bytes);

// The number that the text of a memory operand shows after its sign: the
// offset, or the distance from BP (upwards for a parameter, downwards for a
// local), of its first word or, with `upper_word`, of the word above it.
// As everything in the output, it is taken modulo 65536.
uint16_t location_number(const Operand& op, bool upper_word = false);

// The width of an operand in bytes: 4 for any reference, else its type's
// size. A plain "void" ends with "Тип void недопустим", an incomplete
// structure with "Не опpеделено".
uint16_t operand_width(const Operand& op);
