// The names of the two files, formed from the command-line argument: the
// argument upper-cased (ASCII letters only) with ".VLD" added when it has no
// extension; the output name with the last extension replaced by ".ASM"; and
// the module name shown by the progress display. "\" and "/" both separate
// directories.
#pragma once

#include <string>

struct FileNames {
  std::string source_name;
  std::string output_name;
  std::string module_name;  // behind the last separator, at most 12 characters
};

// The longest argument accepted: this system's path limit.
constexpr size_t MAX_ARGUMENT_LENGTH = 4095;

FileNames form_file_names(const std::string& argument);
