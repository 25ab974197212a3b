/*
 * Parses the command line into a CommandLine by the rules in a ToolSyntax, then answers what can
 * be answered without running the tool. parse_command_line() walks the words once and hands each
 * option to take_option(), which may move the index past a value. A usage error is stored as text
 * in the result rather than printed, so answer_help_or_error() has to be called before the other
 * fields are relied on.
 */
#include "pipeline/tool_command_line.h"

#include <cstdio>

#include "common/command_conventions.h"

namespace {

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
  // At least one digit is required, so "" and "." are refused; a sign is refused in the loop.
  return digit;
}

bool is_own_option(const ToolSyntax& syntax, const std::string& word) {
  return is_help_word(word) || is_version_word(word) || word == "--raw" || find_option(syntax, word);
}

// The first word of the tail that the tool would take as its own option.
std::string first_misplaced_option(const ToolSyntax& syntax, const std::vector<std::string>& tail) {
  for (const std::string& word : tail) {
    if (is_own_option(syntax, word)) return word;
  }
  return "";
}

// Takes the option at words[i] (and its value); gives false on a usage error.
bool take_option(const ToolSyntax& syntax, const std::vector<std::string>& words, size_t& i, CommandLine& line) {
  const std::string& word = words[i];
  if (is_help_word(word)) {
    line.help = true;
    return true;
  }
  if (is_version_word(word)) {
    line.version = true;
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
    // Moves the caller's index too, so the loop there does not see the value as a word of its own.
    // The value is taken even when it begins with "-".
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
    // A lone "-" is too short to be an option and is taken as a source.
    bool is_option = !options_ended && word.size() > 1 && word[0] == '-';
    if (is_option && word == "--") {
      options_ended = true;
    } else if (is_option) {
      // Help and version end the parse at once, so mistakes later on the line are not reported.
      if (!take_option(syntax, words, i, line) || line.help || line.version) return line;
    } else if (line.source.empty()) {
      line.source = word;
      if (syntax.tail_after_source) {
        // The tail is copied unparsed: for "prog -h" it is {"-h"}, help stays false and "-h" is
        // noted as misplaced.
        line.tail.assign(words.begin() + static_cast<long>(i) + 1, words.end());
        if (!options_ended) line.misplaced_option = first_misplaced_option(syntax, line.tail);
        break;
      }
    } else {
      line.error = "more than one source: " + word;
      return line;
    }
  }
  if (!line.help && !line.version && line.error.empty() && line.source.empty()) line.error = "no source file named";
  return line;
}

std::string option_value(const CommandLine& line, const std::string& name) {
  std::string value;
  for (const ToolOption& option : line.options) {
    // No early exit, so that a repeated option gives its last value.
    if (option.name == name) value = option.value;
  }
  return value;
}

bool has_option(const CommandLine& line, const std::string& name) {
  for (const ToolOption& option : line.options) {
    if (option.name == name) return true;
  }
  return false;
}

int answer_help_or_error(const ToolSyntax& syntax, const CommandLine& line) {
  if (!line.error.empty()) return usage_error(syntax.tool.c_str(), line.error);
  if (line.help) return show_usage(syntax.usage.c_str());
  if (line.version) return show_version(syntax.tool.c_str());
  if (!line.misplaced_option.empty())
    std::fprintf(stderr, "%s: %s after the program's name goes to the program; put options before it\n",
                 syntax.tool.c_str(), line.misplaced_option.c_str());
  return -1;
}
