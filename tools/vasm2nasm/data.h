// Data definitions: "db" with strings, characters and numbers, "dw" with
// numbers and label offsets. Strings are copied byte for byte (any code page;
// a doubled quote stands for one quote) and written as numbers, so nasm sees
// only ASCII.
#pragma once

#include <string>
#include <string_view>

// nasm text of a db line with the given operand field ("" when the field
// defines no bytes at all); throws Refusal.
std::string translate_db(std::string_view field);

// nasm text of a dw line; throws Refusal.
std::string translate_dw(std::string_view field);
