// The build a launch asks for: the source compiled in its own folder, as
// veldrin compiles it (PROG.ASM beside it), assembled in this process, and
// PROG.COM and PROG.DBG written beside the .ASM. A failure is told as a
// user reads it: the compiler's message in UTF-8 with its English meaning
// and "PATH:LINE:COLUMN: text", or vasm's refusal with the asm line of the
// source it came from, or the file that could not be written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "debuginfo/debug_info.h"

struct BuiltProgram {
  std::string source_path;  // absolute
  std::vector<uint8_t> image;
  debug_info::DebugInfo info;
};

struct ProgramBuild {
  std::optional<BuiltProgram> program;
  std::string error;  // when there is no program
};

ProgramBuild build_for_debugging(const std::string& program);
