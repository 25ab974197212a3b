// A fresh directory under the system's temporary directory, made when the
// object is and removed with everything in it when the object goes, unless
// the test asked to keep it for a look after a failure.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  void write(const std::string& name, const std::string& contents) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // The names of the entries of the directory, sorted.
  std::vector<std::string> entries() const;
  // Leaves the directory on disk when the object goes; gives its path.
  const std::filesystem::path& keep();

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace test_support
