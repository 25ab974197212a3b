// veldrin-build [--raw] [-W] PROG[.VLD] [-o PROG.COM]: compiles PROG.VLD into
// PROG.ASM with veldrin, assembles that with vasm into PROG.COM beside
// it, and prints the sizes of the code and of the string constants, alone
// on standard output. The compiler's console and the tool's own messages go
// to standard error (pipeline/console_display.h says how the console is
// shown). The compiler runs on a copy of the source in a work directory;
// the .ASM is kept as pipeline/assembly_placement.h says.
#include <cstdio>
#include <string>
#include <vector>

#include "common/whole_files.h"
#include "dos/dos_file.h"
#include "pipeline/assembly_placement.h"
#include "pipeline/assembly_steps.h"
#include "pipeline/compile_step.h"
#include "pipeline/debug_build.h"
#include "pipeline/observer_pair.h"
#include "pipeline/refusal_report.h"
#include "pipeline/tool_command_line.h"
#include "pipeline/tool_signals.h"
#include "pipeline/tool_status.h"
#include "pipeline/warning_report.h"
#include "pipeline/work_directory.h"

namespace {

const ToolSyntax SYNTAX = {
    "veldrin-build",
    "usage: veldrin-build [--raw] [-W] [-g] PROG[.VLD] [-o PROG.COM]\n"
    "\n"
    "Compiles PROG.VLD with veldrin into PROG.ASM, assembles it with vasm into\n"
    "PROG.COM, both beside the source, and prints the size of the code and of\n"
    "the string constants, alone on standard output. The compiler's messages\n"
    "and the tool's own go to standard error; the compiler's progress is shown\n"
    "only on a terminal, and cleared when the build succeeds.\n"
    "\n"
    "The file named exactly is the source; else the name is taken as veldrin\n"
    "takes it: any letter case, \".VLD\" added when it has no extension (two\n"
    "files that differ only in case, neither named exactly, are refused).\n"
    "When the source's folder cannot be written, PROG.ASM goes beside\n"
    "PROG.COM, and when that cannot be written either, into a new temporary\n"
    "folder; a line on standard error says where.\n"
    "\n"
    "  -o FILE     write the program to FILE instead\n"
    "  -g          write the debug information PROG.DBG beside PROG.COM\n"
    "  -W          warn of the language's traps, as PROG.VLD:LINE:COLUMN:\n"
    "              warning: TEXT on standard error (off by default): a byte\n"
    "              constant expression that wraps given to a word (\"word x =\n"
    "              200 + 100;\" stores 44), a comparison that the types decide,\n"
    "              a byte compared with a constant above 255\n"
    "  --raw       pass the compiler's CP866 console through untouched, its\n"
    "              progress included (without it, a terminal shows it as\n"
    "              UTF-8 with the English meaning of a message and the source\n"
    "              line; a pipe gets the message and \"PROG.VLD:LINE: MEANING\")\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 built; 1 or 2 from veldrin (no source, a compilation\n"
    "error); 4 a line of the assembly text refused (the asm line of the source\n"
    "it came from is named); 5 a file that cannot be chosen, read or written\n"
    "(named, with the reason); 125 a usage error or a tool that cannot run.\n",
    {{"-o", OptionValue::NAME}, {"-W", OptionValue::NONE}, {"-g", OptionValue::NONE}},
    false,
};

// The reason the program may not be written to `com_path`: it would
// replace the source or the .ASM just compiled from it. Empty when none.
std::string input_named_as_output(const SourceFiles& files, const std::string& asm_path,
                                  const std::string& com_path) {
  if (names_same_file(com_path, files.source_path)) return "it is the source";
  if (names_same_file(com_path, asm_path)) return "it is the assembly text " + asm_path;
  return "";
}

int assemble(const std::string& assembly, const Assembly& program, const std::string& asm_path,
             const SourceFiles& files, const std::string& com_path, const CommandLine& line) {
  if (std::string reason = input_named_as_output(files, asm_path, com_path); !reason.empty()) {
    std::fprintf(stderr, "veldrin-build: cannot write %s: %s\n", com_path.c_str(), reason.c_str());
    return STATUS_FILE_FAILURE;
  }
  AssemblyOutcome outcome = assemble_to_com(program, asm_path, com_path);
  if (noted_signal()) return outcome.status;
  if (outcome.status != 0) {
    ConsoleDisplay errors(stderr, line.raw);
    report_refusal(outcome, assembly, files, errors);
    return outcome.status;
  }
  std::printf("%s: %ld bytes of code, %ld bytes of strings\n", com_path.c_str(), outcome.code_size,
              outcome.string_size);
  return 0;
}

// PROG.DBG beside the program, from what the compilation told `recorder`.
int write_debug_information(const DebugInfoRecorder& recorder, const Assembly& program, const SourceFiles& files,
                            const std::string& com_path) {
  std::string error;
  debug_info::DebugInfo info =
      debug_info_for(recorder, program, {base_name(files.source_path), files.asm_base_name, base_name(com_path)});
  if (write_debug_info(info, com_path, error)) return 0;
  std::fprintf(stderr, "veldrin-build: %s\n", error.c_str());
  return STATUS_FILE_FAILURE;
}

int build(const CommandLine& line) {
  SourceFiles files = source_files_for(line.source);
  std::string com_path = option_value(line, "-o");
  if (com_path.empty()) com_path = files.com_path;
  WorkDirectory work;
  if (int status = refusal_before_compiling(line.source, files, work); status >= 0) return status;

  ConsoleDisplay display(stderr, line.raw);
  WarningReport warnings;
  bool warn = has_option(line, "-W");
  DebugInfoRecorder recorder;
  bool debug = has_option(line, "-g");
  ObserverPair observers(warn ? &warnings : nullptr, debug ? &recorder : nullptr);
  int status = compile_in_work_directory(work.path(), files, display, observers.combined());
  // A signal noted meanwhile ends the build here: the outputs stay as they were.
  if (noted_signal()) return status;
  warnings.print(stderr, files.source_path);
  // The .ASM is kept whatever the outcome: a failed compilation leaves its
  // partial text, as veldrin does.
  std::string assembly;
  if (!read_whole_file(work.path() + "/" + files.asm_base_name, assembly)) {
    if (status != 0) return status;
    std::fprintf(stderr, "veldrin-build: veldrin wrote no %s\n", files.asm_base_name.c_str());
    return STATUS_TOOL_FAILURE;
  }
  std::string asm_path = keep_assembly(assembly, files, com_path);
  if (status != 0 || noted_signal()) return status;
  if (asm_path.empty()) return STATUS_FILE_FAILURE;
  Assembly program = assemble_program(assembly);
  status = assemble(assembly, program, asm_path, files, com_path, line);
  if (status != 0 || !debug) return status;
  return write_debug_information(recorder, program, files, com_path);
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line = parse_command_line(SYNTAX, std::vector<std::string>(argv + 1, argv + argc));
  if (int status = answer_help_or_error(SYNTAX, line); status >= 0) return status;
  // A signal that would end the tool ends it once the work directory is gone.
  note_ending_signals();
  int status = build(line);
  end_by_noted_signal();
  return status;
}
