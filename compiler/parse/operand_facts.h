// What the warnings (parse/warnings.h) know of an operand while its
// expression is compiled; gathered only while an observer is given.
#pragma once

#include <cstdint>

// What the checks know of an operand while its expression is compiled.
struct OperandFacts {
  uint64_t line = 0;      // where the operand starts
  uint32_t column = 0;
  bool constant = false;  // its value is known: a number, or an operator on known values
  int64_t exact = 0;      // that value computed without wrapping
  uint16_t computed = 0;  // and as the program computes it
};
