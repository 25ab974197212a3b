/*
 * Reads a program line by line and checks each line against what came before it. split_line takes
 * a line apart, check_content checks an instruction or data on its own, and ProgramChecker adds
 * the rules that depend on order: code follows "org", and only blank or comment lines follow
 * "end". read_program_lines drives the checker, hands on each accepted line and turns the first
 * Refusal into a RefusedLine; finish() must come after the last line. check_line uses the same
 * pieces without any program state.
 */
#include "dialect/program.h"

#include <climits>
#include <set>
#include <vector>

#include "dialect/data.h"
#include "dialect/instructions.h"
#include "dialect/numbers.h"
#include "dialect/operands.h"
#include "dialect/refusal.h"
#include "dialect/text.h"

namespace {

constexpr uint32_t COM_ORIGIN = 0x100;

// ---- one line, taken apart ---------------------------------------------------

struct LineParts {
  std::string label;    // nasm label, or ""
  std::string first;    // first word after the label, lower case
  std::string second;   // second word, lower case (for "NAME segment")
  std::string field;    // everything after the first word, trimmed
};

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@';
}

// The line without its comment: from the first ";" outside quotes.
std::string_view without_comment(std::string_view line) {
  // Holds the quote character that opened the current constant, or 0 outside one. Only the same
  // character closes it, so a semicolon in ';' or an apostrophe in double quotes is passed over.
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      return line.substr(0, i);
    }
  }
  return line;
}

// For "@12345: mov AX, 1 ; set" the label is L12345, first is "mov", field is "AX, 1" and second
// is "ax,". Only field keeps the case as written, which matters for quoted characters.
LineParts split_line(std::string_view raw) {
  std::string text = trim(without_comment(raw));
  LineParts parts;
  size_t word_end = 0;
  while (word_end < text.size() && is_name_char(text[word_end])) ++word_end;
  // The colon must directly follow the leading word, so the one in "mov es:[bx],ax" does not make
  // a label.
  if (word_end > 0 && word_end < text.size() && text[word_end] == ':') {
    parts.label = nasm_label(text.substr(0, word_end));
    text = trim(std::string_view(text).substr(word_end + 1));
  }
  size_t first_end = text.find_first_of(" \t");
  parts.first = lower(text.substr(0, first_end));
  // A line of a single word has no field; calling substr with npos on the view would throw
  // std::out_of_range.
  if (first_end != std::string::npos) parts.field = trim(std::string_view(text).substr(first_end));
  size_t second_end = parts.field.find_first_of(" \t");
  parts.second = lower(parts.field.substr(0, second_end));
  return parts;
}

// The checked content of a line: an instruction, data, or neither.
ProgramLine check_content(const LineParts& parts) {
  ProgramLine line;
  line.label = parts.label;
  if (parts.first.empty()) return line;
  if (parts.first == "db") line.data = check_db(parts.field);
  else if (parts.first == "dw") line.data = check_dw(parts.field);
  else if (!is_instruction(parts.first)) throw Refusal("unknown instruction or directive \"" + parts.first + "\"");
  else line.instruction = check_instruction(parts.first, split_operands(parts.field));
  return line;
}

// A line with only a label, or data without items, takes no space, so the next line still stands
// at the same offset.
bool defines_bytes(const ProgramLine& line) {
  return line.instruction || (line.data && !line.data->items.empty());
}

// "segment" and "ends" are looked for in second place because a name comes before them.
bool is_directive(const LineParts& parts) {
  return parts.second == "segment" || parts.second == "ends" || parts.first == "assume" || parts.first == "org" ||
         parts.first == "end";
}

// ---- the whole program ---------------------------------------------------------

class ProgramChecker {
 public:
  ProgramLine check(const std::string& line) {
    LineParts parts = split_line(line);
    if (ended_) {
      if (!parts.label.empty() || !parts.first.empty()) throw Refusal("text after \"end\"");
      return {};
    }
    if (is_directive(parts)) return directive(parts);
    return content(parts);
  }

  void finish() const {
    if (!origin_seen_) throw Refusal("the program has no \"org 100H\"");
  }

 private:
  ProgramLine directive(const LineParts& parts) {
    if (!parts.label.empty()) throw Refusal("a directive cannot carry a label");
    ProgramLine line;
    if (parts.second == "segment") {
      if (segment_seen_) throw Refusal("only one segment is supported");
      segment_seen_ = true;
    } else if (parts.first == "org") {
      origin(parts.field);
      line.origin = true;
    } else if (parts.second != "ends" && parts.first != "assume") {
      end(parts.field);
    }
    return line;
  }

  void origin(const std::string& field) {
    // The value is compared, not the spelling, so 100H, 0100h and 256 are all accepted.
    auto value = parse_number(field);
    if (!value || *value != COM_ORIGIN) throw Refusal("only \"org 100H\" is supported");
    if (origin_seen_) throw Refusal("a second \"org\"");
    if (content_started_) throw Refusal("\"org\" after code");
    origin_seen_ = true;
  }

  void end(const std::string& field) {
    ended_ = true;
    if (field.empty()) return;
    std::string entry = nasm_label(field);
    // Several labels can qualify: with "a:" alone on a line and "b: mov ax,1" after it, either may
    // be named, as no bytes come before them.
    if (!entry_labels_.count(entry))
      throw Refusal("the entry label must name the first instruction, at offset 100H");
  }

  ProgramLine content(const LineParts& parts) {
    ProgramLine line = check_content(parts);
    bool bytes = defines_bytes(line);
    if ((bytes || !parts.label.empty()) && !origin_seen_) throw Refusal("code before \"org 100H\"");
    // Must come before content_started_ is set, or the label on the first line that holds bytes
    // would not count as an entry label.
    if (!content_started_ && !parts.label.empty()) entry_labels_.insert(parts.label);
    if (bytes) content_started_ = true;
    return line;
  }

  bool segment_seen_ = false;
  bool origin_seen_ = false;
  bool content_started_ = false;
  bool ended_ = false;
  std::set<std::string> entry_labels_;  // labels standing at offset 100H
};

}  // namespace

std::vector<std::string> source_lines(std::string_view source) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string line(source.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The function keeps its own position in the view, and a copy of it carries on separately from
// there. At the end it leaves `line` untouched, which read_program_lines relies on to name the
// last line.
NextLine lines_of(std::string_view source) {
  return [source, start = size_t{0}](std::string& line) mutable {
    if (start >= source.size()) return false;
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    line.assign(source.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Can be one more than the size when the last line has no line end, hence the >= test above.
    start = end + 1;
    return true;
  };
}

std::optional<RefusedLine> read_program(std::string_view source,
                                        const std::function<void(int, const ProgramLine&)>& accept) {
  return read_program_lines(lines_of(source), accept);
}

std::optional<RefusedLine> read_program_lines(const NextLine& next_line,
                                              const std::function<void(int, const ProgramLine&)>& accept) {
  ProgramChecker checker;
  std::string line;
  int number = 0;
  while (next_line(line)) {
    // Tested before the increment, since overflowing an int is undefined.
    if (number == INT_MAX) return RefusedLine{number, line, "more lines than any program has"};
    ++number;
    try {
      // The check runs first, so `accept` does not see a line the checker refuses, but it has
      // already been given all the lines before it. Blank lines and directives are handed over
      // too.
      accept(number, checker.check(line));
    } catch (const Refusal& refusal) {
      return RefusedLine{number, line, refusal.what()};
    }
  }
  try {
    checker.finish();
  } catch (const Refusal& refusal) {
    // `line` still holds the last line read; for an empty source the number is 0 and the text is
    // empty.
    return RefusedLine{number, line, refusal.what()};
  }
  return std::nullopt;
}

ProgramLine check_line(std::string_view line) {
  LineParts parts = split_line(line);
  if (is_directive(parts)) throw Refusal("a directive needs the whole program");
  return check_content(parts);
}
