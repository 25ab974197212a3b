// The files of one program, named as veldrin names them: the argument is
// upper-cased and gets ".VLD" when it has no extension, the .ASM replaces
// the last extension, and each name is matched on disk without regard to
// case. The .COM stands beside the .ASM, named the same way.
#pragma once

#include <string>

struct SourceFiles {
  std::string base_argument;  // the command line's argument behind its last "/" or "\"
  std::string source_path;    // host path of the source (as found on disk)
  std::string asm_path;       // host path of the .ASM veldrin writes
  std::string asm_base_name;  // its name behind the directory, as veldrin forms it
  std::string com_path;       // host path of the .COM beside it
};

SourceFiles source_files_for(const std::string& argument);
