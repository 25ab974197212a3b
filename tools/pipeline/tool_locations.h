// Where the tools find the programs they run (the compiler runs in the
// tool's own process; veldrin-run runs dosrun): looked up in $VELDRIN_BUILD
// (a build tree: tools/dosrun), then beside the running tool (an installed
// copy), then in the build tree the running tool belongs to (build/tools/..).
#pragma once

#include <optional>
#include <string>

// `name` in its directory `build_subdirectory` of a build tree ("compiler",
// "tools"); nothing when no candidate is an executable file.
std::optional<std::string> find_build_tool(const std::string& name, const std::string& build_subdirectory);
