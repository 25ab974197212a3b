/*
 * Builds all three names from the upper-cased argument: "lib/prog" gives LIB/PROG.VLD,
 * LIB/PROG.ASM and module name PROG.VLD.
 */
#include "front/file_names.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

FileNames form_file_names(const std::string& argument) {
  FileNames names;
  std::string& source = names.source_name;
  bool has_extension = false;
  for (char c : argument) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '.') has_extension = true;
    // A dot in a directory name is no extension: "v1.2/prog" still gets ".VLD".
    if (is_separator(c)) has_extension = false;
    source.push_back(c);
  }
  if (!has_extension) source += ".VLD";

  size_t last_separator = source.find_last_of("\\/");
  size_t name_start = last_separator == std::string::npos ? 0 : last_separator + 1;
  names.module_name = source.substr(name_start, MODULE_NAME_LENGTH);

  // A dot always follows the last separator by now, so rfind cuts only the extension: A.B.VLD
  // becomes A.B.ASM.
  names.output_name = source.substr(0, source.rfind('.')) + ".ASM";
  return names;
}
