// The nasm spelling of checked dialect text, for "nasm -f bin": operands,
// instructions, data and whole lines. Every piece keeps its meaning exactly:
// sizes are written where the dialect gave them, immediates in their
// unsigned form, and strings as numbers, so that nasm sees only ASCII.
// Labels are already in nasm's spelling (dialect/operands.h).
#pragma once

#include <string>

#include "dialect/data.h"
#include "dialect/instructions.h"
#include "dialect/operands.h"
#include "dialect/program.h"

// A register or memory operand; `size_keyword` adds "byte " or "word " in
// front of memory.
std::string nasm_register_or_memory(const Operand& op, bool size_keyword);

// An immediate used at `width` bytes (1 or 2): the value reduced to its
// unsigned form; values that do not fit are refused (Refusal), and so is a
// label offset at width 1.
std::string nasm_immediate(const Operand& op, int width);

std::string nasm_instruction(const Instruction& instruction);

// Checked data ("" when it defines no bytes at all).
std::string nasm_data(const DataDefinition& data);

// A checked line with its label, indented as the translation writes it.
std::string nasm_line(const ProgramLine& line);
