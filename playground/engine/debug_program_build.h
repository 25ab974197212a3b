// A source built in memory with its debug information, for the entries
// that look inside a run (the profile, the debugger): compiled in a fresh
// directory with the debug information's recorder on the compiler,
// assembled by vasm, and the two joined as veldrin-build -g joins them.
#pragma once

#include <optional>
#include <string>

#include "debuginfo/debug_info.h"

struct DebugProgramBuild {
  std::string image;  // the .COM's bytes
  debug_info::DebugInfo info;
};

// The build answers for its steps as the engine's own entries do, so that
// the page need not compile the source again: engine_compile's fields named
// "compile:NAME", and, when it compiled, engine_assemble's "assemble:NAME"
// (build_answers.h). None when the source does not compile or a line is
// refused: those fields tell why.
std::optional<DebugProgramBuild> build_with_debug_info(const std::string& source, const std::string& name);
