// The command line of veldrin-build and veldrin-run, one set of rules for
// both: options are words that begin with "-"; "--" ends them; "-h" and
// "--help" ask for the usage text, "--version" for the version (standard
// output, status 0); "--raw" passes the compiler's console through
// untouched; an option the tool does not know, or one without its value, is
// a usage error (one line on standard error, status 125). The first other
// word is the source, taken as veldrin takes it. For veldrin-run the words
// after it are the program's command tail; the first of them that is one of
// the tool's own options is noted (it goes to the program), unless "--"
// ended the options.
#pragma once

#include <string>
#include <vector>

enum class OptionValue { NONE, NUMBER, NAME };

struct OptionRule {
  std::string name;  // "--limit", "-o"
  OptionValue value;
};

struct ToolSyntax {
  std::string tool;   // the command's name, for messages
  std::string usage;  // the whole usage text
  std::vector<OptionRule> options;
  bool tail_after_source;  // the words after the source belong to the program
};

struct ToolOption {
  std::string name;
  std::string value;  // "" for an option without a value
};

struct CommandLine {
  bool help = false;
  bool version = false;
  bool raw = false;
  std::string source;
  std::vector<ToolOption> options;  // the tool's own, in order
  std::vector<std::string> tail;    // the program's command tail
  std::string error;                // non-empty: the usage error
  std::string misplaced_option;     // a word of the tail that is an option of the tool
};

CommandLine parse_command_line(const ToolSyntax& syntax, const std::vector<std::string>& words);

// The last value given for option `name`, or "".
std::string option_value(const CommandLine& line, const std::string& name);
// Whether option `name` was given.
bool has_option(const CommandLine& line, const std::string& name);

// Handles --help, --version and usage errors: prints what they call for and
// gives the status to end with; -1 when the tool should go on. Notes a
// misplaced option on standard error and goes on.
int answer_help_or_error(const ToolSyntax& syntax, const CommandLine& line);
