// veldrin-build [--raw] PROG[.VLD] [-o PROG.COM]: compiles PROG.VLD into
// PROG.ASM with veldrin, assembles that with vasm into PROG.COM beside
// it, and prints the sizes of the code and of the string constants. The
// compiler's console goes to standard output, as veldrin prints it; the
// tool's own messages go to standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "common/whole_files.h"
#include "dos/dos_file.h"
#include "pipeline/assembly_steps.h"
#include "pipeline/compile_step.h"
#include "pipeline/refusal_report.h"
#include "pipeline/tool_command_line.h"
#include "pipeline/tool_status.h"

namespace {

const ToolSyntax SYNTAX = {
    "veldrin-build",
    "usage: veldrin-build [--raw] PROG[.VLD] [-o PROG.COM]\n"
    "\n"
    "Compiles PROG.VLD with veldrin into PROG.ASM, assembles it with vasm into\n"
    "PROG.COM, both beside the source, and prints the size of the code and of\n"
    "the string constants. The name is taken as veldrin takes it: any letter\n"
    "case, \".VLD\" added when it has no extension.\n"
    "\n"
    "  -o FILE     write the program to FILE instead\n"
    "  --raw       pass the compiler's CP866 console through untouched (so it\n"
    "              is in a pipe; on a terminal it is shown as UTF-8, followed\n"
    "              by the English meaning of a message and the source line)\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 built; 1 or 2 from veldrin (no source, a compilation\n"
    "error); 4 a line of the assembly text refused (the asm line of the source\n"
    "it came from is named); 125 a usage error or a tool that cannot run.\n",
    {{"-o", OptionValue::NAME}},
    false,
};

// The reason the program may not be written to `com_path`: it would
// replace the source or the .ASM just compiled from it. Empty when none.
std::string input_named_as_output(const SourceFiles& files, const std::string& com_path) {
  if (names_same_file(com_path, files.source_path)) return "it is the source";
  if (names_same_file(com_path, files.asm_path)) return "it is the assembly text " + files.asm_path;
  return "";
}

int build(const CommandLine& line) {
  SourceFiles files = source_files_for(line.source);
  std::string com_path = option_value(line, "-o");
  if (com_path.empty()) com_path = files.com_path;

  ConsoleDisplay display(stdout, line.raw);
  int status = compile_with_veldrin(line.source, "", files, display);
  if (status != 0) return status;
  if (std::string reason = input_named_as_output(files, com_path); !reason.empty()) {
    std::fprintf(stderr, "veldrin-build: cannot write %s: %s\n", com_path.c_str(), reason.c_str());
    return STATUS_TOOL_FAILURE;
  }

  std::string assembly;
  if (!read_whole_file(files.asm_path, assembly)) {
    std::fprintf(stderr, "veldrin-build: cannot read %s\n", files.asm_path.c_str());
    return STATUS_TOOL_FAILURE;
  }
  AssemblyOutcome outcome = assemble_to_com(assembly, files.asm_path, com_path);
  if (outcome.status != 0) {
    ConsoleDisplay errors(stderr, line.raw);
    report_refusal(outcome, assembly, files, errors);
    return outcome.status;
  }
  std::printf("%s: %ld bytes of code, %ld bytes of strings\n", com_path.c_str(), outcome.code_size,
              outcome.string_size);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line = parse_command_line(SYNTAX, std::vector<std::string>(argv + 1, argv + argc));
  if (int status = answer_help_or_error(SYNTAX, line); status >= 0) return status;
  return build(line);
}
