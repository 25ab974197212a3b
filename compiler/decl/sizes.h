// The size rule of every object and stack slot: an object of a type at a
// reference level takes 4 bytes when it is a reference (a far pointer),
// else its type's size; on the stack (a parameter, a local, a result in
// registers) it takes that rounded up to even.
#pragma once

#include <cstdint>

#include "decl/tables.h"

inline uint16_t round_up_to_even(uint16_t size) { return size % 2 != 0 ? static_cast<uint16_t>(size + 1) : size; }

inline uint16_t object_size(uint16_t type, uint16_t ref_level) {
  return ref_level > 0 ? 4 : TypeTable[type].size;
}

inline uint16_t slot_size(uint16_t type, uint16_t ref_level) { return round_up_to_even(object_size(type, ref_level)); }
