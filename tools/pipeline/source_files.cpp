/*
 * Works out the host paths of a program's source, .ASM and .COM from one command-line argument.
 * form_file_names() gives the names to look for, and find_source() tries the exact spellings
 * before it matches without regard to case. Several inexact matches leave source_path empty and
 * put a message in ambiguity, while the output paths are still filled in.
 */
#include "pipeline/source_files.h"

#include <sys/stat.h>

#include <vector>

#include "common/whole_files.h"
#include "dos/dos_file.h"
#include "front/file_names.h"

namespace {

bool is_file(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The spellings that name the source exactly: the argument's directory as
// found on disk, and its last part as typed.
std::vector<std::string> exact_spellings(const std::string& argument, const FileNames& names) {
  std::string typed = base_name(argument);
  std::string directory = argument.substr(0, argument.size() - typed.size());
  std::string found_directory = directory.empty() ? "" : resolve_dos_path(directory);
  if (!found_directory.empty() && found_directory.back() != '/') found_directory += '/';
  // A longer formed name means that an extension was added: "PROG" (4 characters) becomes
  // "PROG.VLD" (8), so both spellings of the extension are tried.
  bool extension_added = names.source_name.size() > argument.size();
  if (!extension_added) return {found_directory + typed};
  return {found_directory + typed + ".vld", found_directory + typed + ".VLD"};
}

std::string ambiguity_of(const std::vector<std::string>& matches) {
  std::string text = "the name matches ";
  for (size_t i = 0; i < matches.size(); ++i) {
    if (i > 0) text += i + 1 == matches.size() ? " and " : ", ";
    text += matches[i];
  }
  return text + ", which differ only in letter case: name one of them exactly";
}

// The source's host path, or "" with `ambiguity` set.
std::string find_source(const std::string& argument, const FileNames& names, std::string& ambiguity) {
  // The order matters when both exist: ".vld" is tried before ".VLD" and wins without being called
  // ambiguous.
  for (const std::string& spelling : exact_spellings(argument, names)) {
    if (is_file(spelling)) return spelling;
  }
  // Reached when no exact spelling is a regular file.
  std::vector<std::string> matches = dos_name_matches(names.source_name);
  if (matches.size() > 1) {
    ambiguity = ambiguity_of(matches);
    return "";
  }
  return resolve_dos_path(names.source_name);
}

}  // namespace

SourceFiles source_files_for(const std::string& argument) {
  FileNames names = form_file_names(argument);
  SourceFiles files;
  files.base_argument = base_name(argument);
  files.looked_for = names.source_name;
  files.source_path = find_source(argument, names, files.ambiguity);
  files.asm_path = resolve_dos_path(names.output_name);
  files.asm_base_name = form_file_names(files.base_argument).output_name;
  // Cuts the four characters of ".ASM", so "DIR/PROG.ASM" gives "DIR/PROG.COM".
  std::string com_name = names.output_name.substr(0, names.output_name.size() - 4) + ".COM";
  files.com_path = resolve_dos_path(com_name);
  return files;
}
