// The size rule of every object and stack slot: an object of a type at a
// reference level takes 4 bytes when it is a reference (a far pointer),
// else its type's size; on the stack (a parameter, a local, a result in
// registers) it takes that rounded up to even.
#pragma once

#include <cstdint>

inline uint16_t round_up_to_even(uint16_t size) { return size % 2 != 0 ? static_cast<uint16_t>(size + 1) : size; }

uint16_t object_size(uint16_t type, uint16_t ref_level);
// As object_size, for an object that must be complete: a plain object of an
// incomplete structure ends with "Не опpеделено".
uint16_t complete_object_size(uint16_t type, uint16_t ref_level);

inline uint16_t slot_size(uint16_t type, uint16_t ref_level) { return round_up_to_even(object_size(type, ref_level)); }
