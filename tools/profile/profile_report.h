// The profile of one run by source line and by function, from the number
// of times each instruction ran (by code address) and the program's debug
// information. Lines and functions are sorted by instructions, the most
// first, each with its share of the total.
//
// "With callees" is a function's own instructions plus, for each call it
// makes, the callee's total divided among its callers by their number of
// calls (the callee's average cost per call). Functions that call each
// other in a cycle (recursion, direct or mutual) are summed as one, and each
// shows the cycle's total. Instructions that no
// line holds (the program's head, code outside the program) count as line
// 0, "outside the source".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "debuginfo/debug_info.h"

struct LineProfile {
  uint32_t line = 0;
  uint64_t instructions = 0;
};

struct FunctionProfile {
  std::string name;  // "main program" for the main program
  uint32_t line = 0;
  uint64_t self = 0;
  uint64_t with_callees = 0;
};

struct Profile {
  uint64_t total = 0;
  std::vector<LineProfile> lines;          // sorted
  std::vector<FunctionProfile> functions;  // sorted by self
};

// The core's counts, by linear address, as addresses in the program's code
// segment, which starts at the linear address `code_base`; counts below it
// keep their address.
std::map<uint32_t, uint64_t> code_segment_counts(const std::map<uint32_t, uint64_t>& linear, uint32_t code_base);

// `counts`: instructions run at each code address; `image`: the .COM's
// bytes (for the calls' targets).
Profile profile_of(const std::map<uint32_t, uint64_t>& counts, const debug_info::DebugInfo& info,
                   const std::string& image);

// The readable report: the total, the `hot_lines` hottest lines with their
// text (`source`, the program's text), then every function.
std::string profile_text(const Profile& profile, const std::string& source, size_t hot_lines);
// Everything as JSON: {"instructions", "lines": [...], "functions": [...]}.
std::string profile_json(const Profile& profile);
