/*
 * Copies each warning's text into a string of its own, so that print() can write the entries in
 * order of arrival after the compiler has finished.
 */
#include "pipeline/warning_report.h"

void WarningReport::warning(const ObservedWarning& warning) {
  entries_.push_back({warning.source_line, warning.column, std::string(warning.text)});
}

void WarningReport::print(std::FILE* stream, const std::string& source_path) const {
  for (const Entry& entry : entries_) {
    std::fprintf(stream, "%s:%llu:%u: warning: %s\n", source_path.c_str(), static_cast<unsigned long long>(entry.line),
                 entry.column, entry.text.c_str());
  }
  std::fflush(stream);
}
