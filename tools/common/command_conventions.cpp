/*
 * Answers help, version and usage errors alike for the commands, with an int that carries the
 * outcome: -1 means go on, anything else is the status to end with. read_operands walks the
 * arguments once and stops at the first that settles the outcome, so --help wins over a later
 * mistake, but not over an earlier one.
 */
#include "common/command_conventions.h"

#include <cstdio>

const char* project_version() { return VELDRIN_VERSION; }

bool is_help_word(const std::string& word) { return word == "-h" || word == "--help"; }

bool is_version_word(const std::string& word) { return word == "--version"; }

int show_usage(const char* usage) {
  std::fputs(usage, stdout);
  return 0;
}

int show_version(const char* command) {
  std::printf("%s %s\n", command, project_version());
  return 0;
}

int answer_help_or_version(const std::string& word, const char* command, const char* usage) {
  if (is_help_word(word)) return show_usage(usage);
  if (is_version_word(word)) return show_version(command);
  return -1;
}

int usage_error(const char* command, const std::string& problem) {
  std::fprintf(stderr, "%s: %s; try '%s --help'\n", command, problem.c_str(), command);
  return STATUS_USAGE;
}

OperandLine read_operands(int argc, char** argv, const char* command, const char* usage,
                          const std::vector<std::string>& operands) {
  OperandLine line;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (!options_ended && word == "--") {
      // Only the first "--" is dropped; a second one is taken as an operand.
      options_ended = true;
    } else if (!options_ended && word.size() > 1 && word[0] == '-') {
      line.status = answer_help_or_version(word, command, usage);
      if (line.status < 0) line.status = usage_error(command, "unknown option " + word);
      return line;
    } else if (line.values.size() == operands.size()) {
      line.status = usage_error(command, (operands.empty() ? "unexpected argument " : "one name too many: ") + word);
      return line;
    } else {
      // A lone "-" also arrives here, since an option needs more than one character.
      line.values.push_back(word);
    }
  }
  // The count of values is the index of the first missing operand: with IN.ASM given and OUT.COM
  // not, it is 1 and the message says "no OUT.COM named".
  if (line.values.size() < operands.size()) line.status = usage_error(command, "no " + operands[line.values.size()] + " named");
  return line;
}
