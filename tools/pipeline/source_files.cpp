/*
 * Derives all the paths of a program from one argument: names are formed first, then resolved to
 * host paths.
 */
#include "pipeline/source_files.h"

#include "common/whole_files.h"
#include "dos/dos_file.h"
#include "front/file_names.h"

SourceFiles source_files_for(const std::string& argument) {
  FileNames names = form_file_names(argument);
  SourceFiles files;
  files.base_argument = base_name(argument);
  files.source_path = resolve_dos_path(names.source_name);
  files.asm_path = resolve_dos_path(names.output_name);
  files.asm_base_name = form_file_names(files.base_argument).output_name;
  // Drops the four characters of ".ASM", so "PROG.ASM" gives "PROG.COM".
  std::string com_name = names.output_name.substr(0, names.output_name.size() - 4) + ".COM";
  files.com_path = resolve_dos_path(com_name);
  return files;
}
