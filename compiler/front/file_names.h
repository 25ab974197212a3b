// The names of the two files, formed from the command-line argument: the
// argument upper-cased (ASCII letters only) with ".VLD" added when it has no
// extension; the output name with the last extension replaced by ".ASM"; and
// the module name shown by the progress display. "\" and "/" both separate
// directories.
#pragma once

#include <string>

// The module name is cut to this many characters; the reader's progress
// text has room for no more (front/reader_state.h).
constexpr size_t MODULE_NAME_LENGTH = 12;

struct FileNames {
  std::string source_name;
  std::string output_name;
  std::string module_name;  // behind the last separator, at most MODULE_NAME_LENGTH characters
};

// The longest argument accepted: this system's path limit.
constexpr size_t MAX_ARGUMENT_LENGTH = 4095;

FileNames form_file_names(const std::string& argument);
