#include "console/console_reading.h"

#include <optional>

#include "console/source_lines.h"
#include "console/source_text.h"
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

// Blanks as wide as `prefix` and the window's text before its point (a tab
// stays a tab, so that the caret lines up), then "^".
std::string caret_line(std::string_view prefix, const LineWindow& window) {
  std::string line(characters_before(prefix, prefix.size()), ' ');
  size_t before = 0;
  for (size_t i = 0; i < window.text.size() && before + 1 < window.column_shown; ++i) {
    unsigned char c = static_cast<unsigned char>(window.text[i]);
    if ((c & 0xC0) == 0x80) continue;
    line += c == '\t' ? '\t' : ' ';
    ++before;
  }
  return line + std::string(window.column_shown - 1 - before, ' ') + "^\n";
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

std::string error_place(std::string_view source_path, int line, uint32_t column) {
  std::string place = std::string(source_path) + ":" + std::to_string(line) + ":";
  if (column > 0) place += std::to_string(column) + ":";
  return place;
}

std::string console_explanation(std::string_view console, std::string_view source, std::string_view source_path,
                                uint32_t column) {
  ConsoleReading reading = read_console(console);
  if (!reading.message) return "";
  std::string text = console.ends_with('\n') ? "" : "\n";
  text += std::string(reading.message->english) + "\n";
  if (reading.line > 0) {
    std::string place = error_place(source_path, reading.line, column);
    std::optional<std::string> line = compiler_line(source, reading.line);
    if (line && !line->empty()) {
      LineWindow window = window_around(displayed_source_line(*line), shown_column(*line, column));
      text += place + " " + window.text + "\n";
      if (window.column_shown > 0) text += caret_line(place + " ", window);
    } else {
      text += place + "\n";
    }
  }
  for (const std::string& note : source_byte_notes(source)) text += note;
  return text;
}

ConsoleParts split_console(std::string_view console, size_t progress_known) {
  if (console.empty()) return {0, std::string_view::npos};
  if (console[0] == '\n') return {0, 1};
  if (console[0] != '\r') return {0, 0};
  size_t line_end = console.find('\n', progress_known);
  if (line_end == std::string_view::npos) return {console.size(), std::string_view::npos};
  return {line_end, line_end + 1};
}

std::string readable_console(std::string_view console, std::string_view source, std::string_view source_path) {
  return decode_cp866(console) + console_explanation(console, source, source_path);
}
