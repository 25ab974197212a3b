/*
 * Tries up to three folders in turn for one assembly text and gives the path that took it. The
 * errno of the first failed write decides whether the later folders are tried at all. The helpers
 * split paths as text, and a success away from the source is announced with the reason of that
 * first failure.
 */
#include "pipeline/assembly_placement.h"

#include <errno.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/whole_files.h"

namespace {

// The separator stays on the folder: "out/PROG.ASM" gives "out/", and a bare "PROG.ASM" gives ".".
std::string folder_of(const std::string& path) {
  std::string folder = path.substr(0, path.size() - base_name(path).size());
  return folder.empty() ? "." : folder;
}

std::string beside(const std::string& path, const std::string& name) {
  return path.substr(0, path.size() - base_name(path).size()) + name;
}

// A new folder under the system's temporary directory, or "".
std::string new_temporary_folder() {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "veldrin-asm.XXXXXX").string();
  // mkdtemp replaces the X's inside `pattern` itself, so afterwards the string is the new folder's
  // path.
  if (error || !::mkdtemp(pattern.data())) return "";
  return pattern;
}

void say_where(const std::string& kept, const std::string& source_folder, const std::string& reason) {
  std::fprintf(stderr, "%s: %s cannot be written (%s): the assembly text is in %s\n", program_invocation_short_name,
               source_folder.c_str(), reason.c_str(), kept.c_str());
}

// Whether a write failed for the folder's permissions, the one reason to
// try another place (a full disk or a signal ends the step instead).
bool folder_refused_it() { return errno == EACCES || errno == EPERM || errno == EROFS; }

}  // namespace

std::string keep_assembly(const std::string& assembly, const SourceFiles& files, const std::string& com_path) {
  if (write_whole_file(files.asm_path, assembly)) return files.asm_path;
  if (!folder_refused_it()) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, file_failure("create", files.asm_path).c_str());
    return "";
  }
  // Taken now, because the later attempts can overwrite errno.
  std::string reason = std::strerror(errno);
  std::string source_folder = folder_of(files.asm_path);
  if (!com_path.empty()) {
    std::string next_to_com = beside(com_path, base_name(files.asm_path));
    // The folder that has just refused the file is not tried a second time; the two are compared
    // as text.
    if (folder_of(next_to_com) != source_folder && write_whole_file(next_to_com, assembly)) {
      say_where(next_to_com, source_folder, reason);
      return next_to_com;
    }
  }
  std::string folder = new_temporary_folder();
  std::string kept = folder + "/" + base_name(files.asm_path);
  // An empty `folder` is tested first, or `kept` would name a file in the root directory.
  if (folder.empty() || !write_whole_file(kept, assembly)) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, file_failure("create", files.asm_path).c_str());
    return "";
  }
  say_where(kept, source_folder, reason);
  return kept;
}
