/*
 * Creates a uniquely named directory with mkdtemp and keeps its path, empty on failure, so the
 * destructor knows whether to remove anything.
 */
#include "pipeline/work_directory.h"

#include <stdlib.h>

#include <filesystem>

WorkDirectory::WorkDirectory() {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "veldrin-tool.XXXXXX").string();
  if (!error && ::mkdtemp(pattern.data())) path_ = pattern;
}

WorkDirectory::~WorkDirectory() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}
