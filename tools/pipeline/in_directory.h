// The current directory changed for a scope: the compiler takes a source's
// name as the command line would, relative to the current directory, so the
// steps that compile somewhere else (veldrin-build's and veldrin-run's work
// directory, the debugger's source folder) run it from there.
#pragma once

#include <string>

class InDirectory {
 public:
  explicit InDirectory(const std::string& directory);
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;
  // Goes back if leave() has not, saying on standard error when it cannot.
  ~InDirectory();

  bool entered() const { return entered_; }
  // Goes back to the directory it was made in; false when that fails.
  bool leave();

 private:
  int previous_;
  bool entered_ = false;
};
