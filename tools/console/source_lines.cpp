/*
 * Rebuilds the lines byte by byte up to the first Ctrl-Z; looking up one line makes the whole list
 * afresh on each call, then indexes it from 1.
 */
#include "console/source_lines.h"

namespace {

constexpr char CTRL_Z = '\x1A';

}  // namespace

std::vector<std::string> compiler_lines(std::string_view source) {
  source = source.substr(0, source.find(CTRL_Z));
  std::vector<std::string> lines(1);
  for (char c : source) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back().push_back(c);
    }
  }
  return lines;
}

std::optional<std::string> compiler_line(std::string_view source, int64_t number) {
  std::vector<std::string> lines = compiler_lines(source);
  if (number < 1 || static_cast<uint64_t>(number) > lines.size()) return std::nullopt;
  return lines[static_cast<size_t>(number) - 1];
}
