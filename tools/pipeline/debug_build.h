// A build with debug information: the source compiled into PROG.ASM, which
// is assembled in this process into PROG.COM, and PROG.DBG beside the .COM
// (debuginfo/debug_info_json.h) tying each .ASM line to its source line and
// address, with the program's declarations. The .ASM is the one veldrin
// writes, byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "debuginfo/debug_info.h"
#include "pipeline/assembly_steps.h"
#include "pipeline/source_files.h"

struct DebugBuild {
  int status = 0;            // 0, the compiler's 1 or 2, STATUS_ASSEMBLY_REFUSED, STATUS_TOOL_FAILURE
  std::string console;       // the compiler's console, CP866 as it printed it
  std::string failure;       // the tool's own reason, for STATUS_TOOL_FAILURE
  AssemblyOutcome assembly;  // a refused line, the sizes
  std::string assembly_text;
  std::vector<uint8_t> image;
  debug_info::DebugInfo info;
};

// The name of the debug information beside `com_path`: its last extension
// replaced by ".DBG".
std::string debug_info_path(const std::string& com_path);

// Compiles `files.source_path` in `directory` (where veldrin writes the
// .ASM), assembles it and fills the debug information; writes nothing more.
DebugBuild build_with_debug_info(const SourceFiles& files, const std::string& directory);

// Writes the image to `com_path` and the debug information beside it, each
// under a temporary name renamed into place; false with `error` when not.
bool write_debug_build(const DebugBuild& build, const std::string& com_path, std::string& error);
