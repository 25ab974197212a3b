// A fresh directory of the in-memory file system for one call: emptied and
// made the working directory when the call begins, removed with all it holds
// when the call ends, so that no call sees another's files.
#pragma once

#include <map>
#include <string>

class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& path);
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  // The plain files in it, by name, with their bytes.
  std::map<std::string, std::string> files() const;

 private:
  std::string path_;
};
