// 8086 instructions of the source dialect and their nasm text.
//
// Every instruction keeps its meaning exactly: a bracketed operand is memory,
// a bare number an immediate, segment overrides stay. Operand sizes: a
// register fixes the size of its memory partner; where no register does
// (memory and a constant, one memory operand alone) the source must say
// "byte ptr" or "word ptr", otherwise the instruction is refused. Anything
// the 8086 cannot do with the operands given is refused too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits an operand field at the commas that stand outside quotes and
// brackets; each part is trimmed. An empty field gives no operands.
std::vector<std::string> split_operands(std::string_view field);

// True when `mnemonic` (any case) names an instruction this module knows.
bool is_instruction(std::string_view mnemonic);

// The nasm text of one instruction; throws Refusal.
std::string translate_instruction(std::string_view mnemonic, const std::vector<std::string>& operands);
