#include "pipeline/console_display.h"

#include <unistd.h>

#include "console/console_reading.h"
#include "text/cp866.h"

ConsoleDisplay::ConsoleDisplay(std::FILE* stream, bool raw)
    : stream_(stream), readable_(!raw && ::isatty(fileno(stream))) {}

void ConsoleDisplay::show(std::string_view piece) {
  console_.append(piece);
  std::string shown = readable_ ? decode_cp866(piece) : std::string(piece);
  std::fwrite(shown.data(), 1, shown.size(), stream_);
  std::fflush(stream_);
}

void ConsoleDisplay::finish(std::string_view source, std::string_view source_path) {
  if (!readable_) return;
  std::fputs(console_explanation(console_, source, source_path).c_str(), stream_);
  std::fflush(stream_);
}

std::string ConsoleDisplay::source_text(std::string_view line) const {
  return readable_ ? decode_cp866(line) : std::string(line);
}
