// DebugInfo as the JSON text of PROG.DBG, and back. Reading checks the
// version and the shape of every member (docs/debug-info.schema.json
// states the same); a text that fails is refused with the reason, never
// half read.
#pragma once

#include <optional>
#include <string>

#include "debuginfo/debug_info.h"

namespace debug_info {

std::string to_json_text(const DebugInfo& info);

struct ReadResult {
  std::optional<DebugInfo> info;
  std::string error;  // when info is empty
};
ReadResult from_json_text(const std::string& text);

}  // namespace debug_info
