/*
 * The constructor stores the path that mkdtemp creates, the file methods resolve their names under
 * it, and the destructor removes the tree unless keep() has set the flag.
 */
#include "scratch_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

#include "files.h"

namespace test_support {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veldrin-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in the string's own buffer, so pattern holds the real
  // path only after this call.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  if (kept_) return;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& contents) const {
  write_file(path_ / name, contents);
}

std::string ScratchDir::read(const std::string& name) const { return read_file(path_ / name); }

bool ScratchDir::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

std::vector<std::string> ScratchDir::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

const std::filesystem::path& ScratchDir::keep() {
  kept_ = true;
  return path_;
}

}  // namespace test_support
