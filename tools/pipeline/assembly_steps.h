// From the compiler's .ASM to a .COM: the text is translated for nasm by the
// adapter (in this process) and assembled by "nasm -f bin -w+error" in a work
// directory. The first line either of them refuses ends the build; the
// outcome names that line of the .ASM and carries the refusing tool's
// message. nasm also writes a map of the labels, from which the sizes of the
// code and of the string constants (from the label @65535 on, the last part
// of the program) are read.
#pragma once

#include <string>

struct AssemblyOutcome {
  int status = 0;         // 0, STATUS_ASSEMBLY_REFUSED (a line refused) or
                          // STATUS_TOOL_FAILURE (nasm missing, a file not written)
  int refused_line = 0;   // the .ASM line refused, 0 when none is named
  std::string message;    // the refusal or failure, lines ending in "\n"
  long code_size = 0;     // bytes before the string constants
  long string_size = 0;   // bytes of the string constants
};

// Assembles `assembly` (the text of the file `asm_name`, the name the
// messages give) into `com_path`; `work_directory` holds the intermediate
// files.
AssemblyOutcome translate_and_assemble(const std::string& assembly, const std::string& asm_name,
                                 const std::string& com_path, const std::string& work_directory);
