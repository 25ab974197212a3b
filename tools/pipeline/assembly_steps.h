// From the compiler's .ASM to a .COM, in this process: vasm reads the text
// with the adapter's checks and encodes it (the bytes nasm gives for the
// adapter's translation). The first line it refuses ends the build; the
// outcome names that line of the .ASM and carries the refusal. The sizes of
// the code and of the string constants (from the label @65535 on, the last
// part of the program) come from the assembler's label addresses.
#pragma once

#include <cstdint>
#include <string>

#include "vasm/assembler.h"

struct AssemblyOutcome {
  int status = 0;         // 0, STATUS_ASSEMBLY_REFUSED (a line refused) or
                          // STATUS_FILE_FAILURE (the program not written)
  int refused_line = 0;   // the .ASM line refused, 0 when none is named
  std::string message;    // the refusal or failure, lines ending in "\n"
  long code_size = 0;     // bytes before the string constants
  long string_size = 0;   // bytes of the string constants
};

// Where the string constants of `program` begin (an address from 100H on):
// at the label @65535, or at the image's end when it has none.
uint32_t string_constants_address(const Assembly& program);

// Writes `program`, vasm's result for the text of the file `asm_name` (the
// name the messages give), into the file `com_path`, or reports the line
// it refused.
AssemblyOutcome assemble_to_com(const Assembly& program, const std::string& asm_name, const std::string& com_path);
