// A refusal: the adapter met a text it does not understand, or one whose
// meaning it cannot carry over exactly. The reason names what is wrong; the
// program translator adds the line number and the line's text.
#pragma once

#include <stdexcept>
#include <string>

class Refusal : public std::runtime_error {
 public:
  explicit Refusal(const std::string& reason) : std::runtime_error(reason) {}
};
