/*
 * Rebases the counts to the program's code segment before they are joined with the debug
 * information.
 */
#include "run_profile.h"

#include "dosrun/memory_map.h"
#include "profile/profile_report.h"

std::string profile_answer(const std::map<uint32_t, uint64_t>& linear_counts, const debug_info::DebugInfo& info,
                           const std::string& image) {
  // Real-mode segments start at 16 times their number.
  uint32_t code_base = static_cast<uint32_t>(PSP_SEGMENT) * 16;
  return profile_json(profile_of(code_segment_counts(linear_counts, code_base), info, image));
}
