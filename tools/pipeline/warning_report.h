// veldrin-build -W: the warnings the compiler gives through its observer
// (the language's traps), gathered while it compiles and shown after it on
// standard error, one line each: "PATH:LINE:COLUMN: warning: TEXT".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "compile_observer.h"

class WarningReport : public CompileObserver {
 public:
  void warning(const ObservedWarning& warning) override;
  // Prints every warning gathered, naming the source `source_path`.
  void print(std::FILE* stream, const std::string& source_path) const;

 private:
  struct Entry {
    uint64_t line;
    uint32_t column;
    std::string text;
  };
  std::vector<Entry> entries_;
};
