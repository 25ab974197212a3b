// What every command of the toolchain does alike on its command line:
// -h and --help print the usage on standard output (status 0); --version
// prints one line, the command's name and the project's version (status 0);
// a usage error prints one line on standard error, naming the problem and
// pointing at --help, and gives STATUS_USAGE. The usage text itself is each
// command's own.
#pragma once

#include <string>
#include <vector>

// The status of a usage error, out of the compiler's range (1, 2), of the
// other statuses the tools give of their own (dosrun's 3 and 124,
// veldrin-build's and veldrin-run's 4 and 5) and of the shell's (126 and
// above). dosrun also ends with 125 when its program cannot be started.
constexpr int STATUS_USAGE = 125;

// The project's version, as the build defines it ("1.0.0").
const char* project_version();

// Whether `word` asks for the usage or the version.
bool is_help_word(const std::string& word);
bool is_version_word(const std::string& word);

// Print the usage text on standard output, or the version line; give 0.
int show_usage(const char* usage);
int show_version(const char* command);

// Answers `word` when it is a help or version word: prints what it asks for
// and gives 0; gives -1 for any other word.
int answer_help_or_version(const std::string& word, const char* command, const char* usage);

// Prints "COMMAND: PROBLEM; try 'COMMAND --help'" on standard error and
// gives STATUS_USAGE.
int usage_error(const char* command, const std::string& problem);

// The command line of a command that takes a fixed list of operands (file
// names, or none) and no options of its own: `operands` names them for
// messages ("IN.ASM", "OUT.COM"). "--" ends the options, so a name may begin with
// "-". `status` is -1 when the command should go on with `values`.
struct OperandLine {
  int status = -1;
  std::vector<std::string> values;
};
OperandLine read_operands(int argc, char** argv, const char* command, const char* usage,
                          const std::vector<std::string>& operands);
