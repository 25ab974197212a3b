// This thread's Compilation in its initial state for the life of the object,
// for tests that call one layer's functions outside compile().
#pragma once

#include <optional>

#include "compilation.h"

class TestCompilation {
 public:
  TestCompilation() { compilation_.emplace(); }

  // A new Compilation in the place of the old one.
  void restart() {
    compilation_.reset();
    compilation_.emplace();
  }

 private:
  std::optional<ThreadCompilation> compilation_;
};
