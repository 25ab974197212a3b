// Data definitions: "db" with strings, characters and numbers, "dw" with
// numbers and label offsets. Strings are taken byte for byte (any code page;
// a doubled quote stands for one quote).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dialect/operands.h"

// The items of a db or dw line, checked: one IMMEDIATE per byte (db, width
// 1) or per word (dw, width 2), each fitting its width; a string gives one
// item per byte, a label named in dw an item whose `label` it is.
struct DataDefinition {
  int width = 1;
  std::vector<Operand> items;
};

// Parses and checks the operand field of a db line; throws Refusal.
DataDefinition check_db(std::string_view field);

// Parses and checks the operand field of a dw line; throws Refusal.
DataDefinition check_dw(std::string_view field);
