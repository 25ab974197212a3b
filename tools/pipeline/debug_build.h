// The debug information of a build: what the compiler told the recorder
// (debug_info_recorder.h) joined with vasm's place of every .ASM line and
// label, so that each function's code is known by address; and PROG.DBG,
// written beside the .COM under a temporary name renamed into place. The
// .ASM is the one veldrin writes, byte for byte: nothing here changes it.
#pragma once

#include <string>

#include "debuginfo/debug_info.h"
#include "pipeline/debug_info_recorder.h"
#include "vasm/assembler.h"

// The names that PROG.DBG records of one build.
struct BuildNames {
  std::string source;    // the source file's name
  std::string assembly;  // the .ASM's name
  std::string program;   // the .COM's name
};

// `assembly` is vasm's result for the text the compilation wrote, nothing
// refused.
debug_info::DebugInfo debug_info_for(const DebugInfoRecorder& recorder, const Assembly& assembly,
                                     const BuildNames& names);

// PROG.DBG beside `com_path`: its last extension replaced by ".DBG".
std::string debug_info_path(const std::string& com_path);

// Writes `info` to debug_info_path(com_path); false with `error` when not.
bool write_debug_info(const debug_info::DebugInfo& info, const std::string& com_path, std::string& error);
