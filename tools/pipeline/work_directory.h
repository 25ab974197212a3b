// A temporary directory for the intermediate files of one build, removed
// with everything in it when the object goes.
#pragma once

#include <string>

class WorkDirectory {
 public:
  WorkDirectory();  // path() is "" when no directory could be made
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;
  ~WorkDirectory();

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
