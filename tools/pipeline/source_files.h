// The files of one program, named as veldrin names them: the argument is
// upper-cased and gets ".VLD" when it has no extension, the .ASM replaces
// the last extension, and each name is matched on disk without regard to
// case. The .COM stands beside the .ASM, named the same way.
//
// The source is the file named exactly when there is one (the argument as
// typed, with ".vld" or ".VLD" added when it has no extension); otherwise
// the one file that matches without regard to case. Two or more that match
// only so, none of them exact, are refused: `ambiguity` names them.
#pragma once

#include <string>

struct SourceFiles {
  std::string base_argument;  // the command line's argument behind its last "/" or "\"
  std::string looked_for;     // the source's name as veldrin forms it ("DIR/PROG.VLD")
  std::string source_path;    // host path of the source (as found on disk)
  std::string asm_path;       // host path of the .ASM beside the source
  std::string asm_base_name;  // its name behind the directory, as veldrin forms it
  std::string com_path;       // host path of the .COM beside it
  std::string ambiguity;      // non-empty: why no source could be chosen
};

SourceFiles source_files_for(const std::string& argument);
