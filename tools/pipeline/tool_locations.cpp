/*
 * Resolves a program name to a path by trying candidates in a fixed order and returning the first
 * that is an executable regular file. A set VELDRIN_BUILD therefore overrides an installed copy.
 */
#include "pipeline/tool_locations.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

std::filesystem::path own_directory() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

bool is_executable_file(const std::filesystem::path& path) {
  std::error_code error;
  // X_OK also succeeds for a searchable directory, hence the regular file test.
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> find_build_tool(const std::string& name, const std::string& build_subdirectory) {
  std::vector<std::filesystem::path> candidates;
  if (const char* build = std::getenv("VELDRIN_BUILD"); build && *build)
    candidates.push_back(std::filesystem::path(build) / build_subdirectory / name);
  std::filesystem::path here = own_directory();
  if (!here.empty()) {
    candidates.push_back(here / name);
    // From /b/tools, "veldrin" in "compiler" gives /b/compiler/veldrin.
    candidates.push_back(here.parent_path() / build_subdirectory / name);
  }
  for (const std::filesystem::path& candidate : candidates) {
    if (is_executable_file(candidate)) return candidate.string();
  }
  return std::nullopt;
}
