/*
 * Parses a tool's words against the option table in its ToolSyntax. The main loop sorts words into
 * options, source and tail, and take_option moves the shared index past an option's value. The
 * first error ends parsing and is kept in the result, which answer_help_or_error then turns into
 * output and a status.
 */
#include "pipeline/tool_command_line.h"

#include <cstdio>

#include "pipeline/tool_status.h"

namespace {

// The result points into syntax.options, so it is valid only while that table is unchanged.
const OptionRule* find_option(const ToolSyntax& syntax, const std::string& word) {
  for (const OptionRule& rule : syntax.options) {
    if (rule.name == word) return &rule;
  }
  return nullptr;
}

// Digits with at most one decimal point among them ("60", "0.5", "2.").
bool is_number(const std::string& text) {
  bool digit = false, point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // A lone "." has no digit and fails, as do "-5" and "1e3".
  return digit;
}

// Takes the option at words[i] (and its value); gives false on a usage error.
bool take_option(const ToolSyntax& syntax, const std::vector<std::string>& words, size_t& i, CommandLine& line) {
  const std::string& word = words[i];
  // --help and --raw are handled before the table, so a tool need not list them. Parsing goes on
  // after --help, and a later error still counts.
  if (word == "--help") {
    line.help = true;
    return true;
  }
  if (word == "--raw") {
    line.raw = true;
    return true;
  }
  const OptionRule* rule = find_option(syntax, word);
  if (!rule) {
    line.error = "unknown option " + word;
    return false;
  }
  ToolOption option{word, ""};
  if (rule->value != OptionValue::NONE) {
    if (i + 1 >= words.size()) {
      line.error = word + " needs a value";
      return false;
    }
    // The value is taken as it stands, even when it begins with a dash.
    option.value = words[++i];
    if (rule->value == OptionValue::NUMBER && !is_number(option.value)) {
      line.error = word + " needs a number";
      return false;
    }
  }
  line.options.push_back(option);
  return true;
}

}  // namespace

CommandLine parse_command_line(const ToolSyntax& syntax, const std::vector<std::string>& words) {
  CommandLine line;
  bool options_ended = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-" is too short to be an option and counts as a source name.
    bool is_option = !options_ended && word.size() > 1 && word[0] == '-';
    if (is_option && word == "--") {
      options_ended = true;
    } else if (is_option) {
      if (!take_option(syntax, words, i, line)) return line;
    } else if (line.source.empty()) {
      line.source = word;
      // With a tail, "PROG --raw" passes --raw on to the program; without one, options may also
      // follow the source.
      if (syntax.tail_after_source) {
        line.tail.assign(words.begin() + static_cast<long>(i) + 1, words.end());
        break;
      }
    } else {
      line.error = "more than one source: " + word;
      return line;
    }
  }
  if (!line.help && line.error.empty() && line.source.empty()) line.error = "no source file named";
  return line;
}

std::string option_value(const CommandLine& line, const std::string& name) {
  std::string value;
  for (const ToolOption& option : line.options) {
    // No early exit: the last of several uses wins. An option not given yields an empty string.
    if (option.name == name) value = option.value;
  }
  return value;
}

int answer_help_or_error(const ToolSyntax& syntax, const CommandLine& line) {
  if (!line.error.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", syntax.tool.c_str(), line.error.c_str(), syntax.usage.c_str());
    return STATUS_TOOL_FAILURE;
  }
  if (line.help) {
    std::fputs(syntax.usage.c_str(), stdout);
    return 0;
  }
  // -1 tells the caller to carry on; 0 and STATUS_TOOL_FAILURE are statuses to exit with.
  return -1;
}
