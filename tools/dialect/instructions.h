// 8086 instructions of the source dialect, parsed and checked.
//
// Every instruction keeps its meaning exactly: a bracketed operand is memory,
// a bare number an immediate, segment overrides stay. Operand sizes: a
// register fixes the size of its memory partner; where no register does
// (memory and a constant, one memory operand alone) the source must say
// "byte ptr" or "word ptr", otherwise the instruction is refused. Anything
// the 8086 cannot do with the operands given is refused too.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dialect/operands.h"

// The operand pattern an instruction follows; it decides what `operands`
// of an Instruction hold.
enum class Form {
  NO_OPERANDS,   // none
  RETURN,        // none, or the IMMEDIATE byte count
  ARITHMETIC,    // destination, source (register, memory or IMMEDIATE)
  MOVE,          // as ARITHMETIC; a segment register may stand on one side
  TEST,          // as ARITHMETIC
  EXCHANGE,      // two general registers or a register and memory
  ADDRESS_LOAD,  // word register, memory
  UNARY,         // general register or memory
  PUSH,          // word register, segment register or word memory
  POP,           // as PUSH
  SHIFT,         // general register or memory, then CL or the IMMEDIATE 1
  INTERRUPT,     // the IMMEDIATE interrupt number
  JUMP,          // TARGET, word register or word memory
  CALL,          // as JUMP
  BRANCH,        // TARGET (short or unqualified)
  PORT_IN,       // AL or AX, then DX or the IMMEDIATE port
  PORT_OUT,      // DX or the IMMEDIATE port, then AL or AX
  PREFIX,        // none: the string instruction is in `string_instruction`
};

// One instruction that passed every check: the 8086 can do it with the
// operands given, and every constant fits where it stands. Memory operands
// of push, pop, jmp and call carry their word size in `ptr_size`.
struct Instruction {
  std::string mnemonic;             // lower case; "xlat" is written "xlatb"
  Form form = Form::NO_OPERANDS;
  std::vector<Operand> operands;
  int width = 0;                    // operand size in bytes, 0 when none
  std::string string_instruction;   // PREFIX: the instruction repeated
};

// Splits an operand field at the commas that stand outside quotes and
// brackets; each part is trimmed. An empty field gives no operands.
std::vector<std::string> split_operands(std::string_view field);

// Every instruction this module knows (lower case) and its form.
const std::map<std::string, Form>& instruction_forms();

// True when `mnemonic` (any case) names an instruction this module knows.
bool is_instruction(std::string_view mnemonic);

// Parses and checks one instruction; throws Refusal.
Instruction check_instruction(std::string_view mnemonic, const std::vector<std::string>& operands);
