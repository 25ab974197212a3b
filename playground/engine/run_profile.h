// The profile of a run in the engine, as the page is given it: the core's
// counts (by linear address, the program's code segment at PSP_SEGMENT)
// joined with the build's debug information by profile_report.h, as the
// JSON veldrin-run --profile-out writes. A plain run, a profiled one and a
// debug session's stop all answer it so.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "debuginfo/debug_info.h"

std::string profile_answer(const std::map<uint32_t, uint64_t>& linear_counts, const debug_info::DebugInfo& info,
                           const std::string& image);
