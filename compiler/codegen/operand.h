// The Operand: how the expression compiler describes a value to the code
// generator, from the moment a primary is read until it is loaded, stored or
// combined. `kind` decides which fields mean something.
#pragma once

#include <cstdint>

enum OperandKind : int16_t {
  KIND_CONST = 0,    // an immediate; offset = the value. is_value clear: NULL
  KIND_REG = 1,      // computed into AL/AX/DX:AX; offset = first byte (0 AL, 1 AH, 2 DL, 3 DH), held_size
  KIND_POOL = 2,     // far address of a string constant; offset = its string_pool offset
  KIND_GLOBAL = 3,   // DS:[offset] (+DI when indexed)
  KIND_PARAM = 4,    // SS:[BP+offset] (+DI when indexed)
  KIND_LOCAL = 5,    // SS:[BP-offset] (+DI when indexed); a field at f has offset reduced by f
  KIND_POINTED = 7,  // ES:[DI+offset]; always indexed
};

struct Operand {
  uint16_t type = 0;       // TypeTable index
  int16_t kind = KIND_CONST;
  uint16_t offset = 0;     // per kind, see OperandKind
  int16_t held_size = 0;   // KIND_REG only: 1, 2 or 4 bytes held
  uint16_t ref_level = 0;  // 0 a plain value, n a far reference of n levels
  uint8_t indexed = 0;     // DI takes part in the address
  uint8_t is_value = 1;    // clear: the operand is an address
};

// The width of an operand in bytes: 4 for any reference, else its type's
// size. A plain "void" ends with "Тип void недопустим", an incomplete
// structure with "Не опpеделено".
uint16_t operand_width(const Operand& op);
