#include "console/console_reading.h"

#include <optional>

#include "console/source_lines.h"
#include "text/cp866.h"

namespace {

// The longest table entry whose printed bytes end the console.
const MessageEntry* final_message(std::string_view console, size_t& start) {
  const MessageEntry* found = nullptr;
  size_t found_length = 0;
  for (const MessageEntry* entry = message_table_begin(); entry != message_table_end(); ++entry) {
    std::string printed = encode_cp866(entry->text);
    if (printed.size() > found_length && console.ends_with(printed)) {
      found = entry;
      found_length = printed.size();
    }
  }
  start = console.size() - found_length;
  return found;
}

// The number in the last "(N)" of the progress text, or 1 when there is none:
// the compiler shows no progress on line 1. A number too long for any real
// source names no line (0).
int64_t last_progress_line(std::string_view progress) {
  size_t close = progress.rfind(')');
  size_t open = close == std::string_view::npos ? std::string_view::npos : progress.rfind('(', close);
  if (open == std::string_view::npos) return 1;
  std::string_view digits = progress.substr(open + 1, close - open - 1);
  if (digits.size() > 18) return 0;
  int64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 1;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

ConsoleReading read_console(std::string_view console) {
  ConsoleReading reading;
  size_t start = 0;
  reading.message = final_message(console, start);
  if (!reading.message) return reading;
  // A compilation error stands on a line of its own behind the progress text;
  // a file that cannot be opened or created is reported without a line end.
  std::string_view before = console.substr(0, start);
  size_t line_end = before.rfind('\n');
  if (line_end != std::string_view::npos) reading.line = last_progress_line(before.substr(0, line_end));
  return reading;
}

std::string console_explanation(std::string_view console, std::string_view source, std::string_view source_path) {
  ConsoleReading reading = read_console(console);
  if (!reading.message) return "";
  std::string text = console.ends_with('\n') ? "" : "\n";
  text += std::string(reading.message->english) + "\n";
  if (reading.line > 0) {
    text += std::string(source_path) + ":" + std::to_string(reading.line) + ":";
    std::optional<std::string> line = compiler_line(source, reading.line);
    if (line && !line->empty()) text += " " + decode_cp866(*line);
    text += "\n";
  }
  return text;
}

std::string readable_console(std::string_view console, std::string_view source, std::string_view source_path) {
  return decode_cp866(console) + console_explanation(console, source, source_path);
}
