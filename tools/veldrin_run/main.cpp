// veldrin-run [--raw] [DOSRUN-OPTIONS] PROG[.VLD] [ARGS...]: compiles and
// assembles PROG.VLD in a temporary directory and runs the program with dosrun in the current directory, with ARGS as its command
// tail. Standard output carries only the program's bytes; the steps'
// messages, the compiler's console among them, go to standard error. The
// exit status is the program's, or that of the step that stopped the run.
//
// A hang-up, Ctrl-C or termination request is passed on to the step that
// runs (dosrun among them), which is waited for; the tool then removes its
// temporary directory and ends by that signal.
//
// Nothing is left beside the source, except when the assembly text is
// refused: then the .ASM is kept beside the source, where veldrin writes it
// (or where pipeline/assembly_placement.h says), so that the line the
// message names can be read.
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include <vector>

#include "common/whole_files.h"
#include "pipeline/assembly_placement.h"
#include "pipeline/assembly_steps.h"
#include "pipeline/child_process.h"
#include "pipeline/compile_step.h"
#include "pipeline/debug_build.h"
#include "pipeline/refusal_report.h"
#include "pipeline/tool_command_line.h"
#include "pipeline/tool_locations.h"
#include "pipeline/tool_signals.h"
#include "pipeline/tool_status.h"
#include "pipeline/work_directory.h"
#include "profile/profile_report.h"
#include "text/cp866.h"

namespace {

const ToolSyntax SYNTAX = {
    "veldrin-run",
    "usage: veldrin-run [--raw] [--count] [--limit N] [--time-limit S] [--root DIR]\n"
    "                   [--disk-limit N] [-g] [--profile] [--profile-out FILE]\n"
    "                   PROG[.VLD] [ARGS...]\n"
    "\n"
    "Compiles PROG.VLD with veldrin, assembles it and runs it in the DOS\n"
    "emulator dosrun, in the current directory, with ARGS as its command tail:\n"
    "every word after PROG, options too (a note says so for an option of\n"
    "veldrin-run; put options before PROG, or \"--\" before it to be silent).\n"
    "Standard output carries only the program's output; the steps' messages go\n"
    "to standard error, the compiler's progress only on a terminal (cleared\n"
    "when the build succeeds).\n"
    "\n"
    "The file named exactly is the source; else the name is taken as veldrin\n"
    "takes it: any letter case, \".VLD\" added when it has no extension (two\n"
    "files that differ only in case, neither named exactly, are refused).\n"
    "\n"
    "  --count          write the number of instructions run (dosrun)\n"
    "  --limit N        stop the program after N instructions (dosrun)\n"
    "  --time-limit S   stop the program after S seconds; default 60, 0 for\n"
    "                   none (dosrun)\n"
    "  --root DIR       the folder that is the program's drive, beneath which\n"
    "                   it sees files; default the current one (dosrun)\n"
    "  --disk-limit N   bytes the program may write to files (K, M, G for\n"
    "                   1024s); default 32M, 0 for none (dosrun)\n"
    "  -g               keep PROG.COM and its debug information PROG.DBG beside\n"
    "                   the source\n"
    "  --profile        write a profile of the run to standard error: the\n"
    "                   instructions run, by source line (the hottest with their\n"
    "                   text) and by function, each with its share\n"
    "  --profile-out FILE  the same profile as JSON, in FILE\n"
    "  --raw            pass the compiler's CP866 console through untouched, its\n"
    "                   progress included (without it, a terminal shows it as\n"
    "                   UTF-8 with the English meaning of a message and the\n"
    "                   source line; a pipe gets the message and\n"
    "                   \"PROG.VLD:LINE: MEANING\")\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: the program's; 1 or 2 from veldrin (no source, a compilation\n"
    "error); 4 a line of the assembly text refused (the asm line of the source\n"
    "it came from is named, and PROG.ASM is kept beside the source); 3 or 124\n"
    "from dosrun (something dosrun does not serve: an interrupt, HLT, port\n"
    "I/O, a jump into memory that holds no code; a limit reached); 5 a file\n"
    "that cannot be chosen, read or written (named, with the reason); 125 a\n"
    "usage error or a tool that cannot run.\n",
    {{"--count", OptionValue::NONE},
     {"--limit", OptionValue::NUMBER},
     {"--time-limit", OptionValue::NUMBER},
     {"--root", OptionValue::NAME},
     {"--disk-limit", OptionValue::NAME},
     {"-g", OptionValue::NONE},
     {"--profile", OptionValue::NONE},
     {"--profile-out", OptionValue::NAME}},
    true,
};

// The options that are veldrin-run's own; the others go to dosrun.
bool own_option(const std::string& name) { return name == "-g" || name == "--profile" || name == "--profile-out"; }

// The hottest lines a profile shows on standard error.
constexpr size_t HOT_LINES = 20;
// Where a .COM's code segment starts in dosrun's memory.
constexpr uint32_t CODE_BASE = 0x800 * 16;

// A refused line is reported against the .ASM kept beside the source.
int report_kept_refusal(const AssemblyOutcome& outcome, const std::string& assembly, const SourceFiles& files,
                        ConsoleDisplay& display) {
  if (outcome.status == STATUS_ASSEMBLY_REFUSED) keep_assembly(assembly, files, "");
  report_refusal(outcome, assembly, files, display);
  return outcome.status;
}

// -g: the .COM and PROG.DBG beside the source.
bool keep_debug_build(const std::string& image, const SourceFiles& files, const debug_info::DebugInfo& info) {
  std::string error;
  if (!write_whole_file(files.com_path, image)) {
    std::fprintf(stderr, "veldrin-run: cannot write %s\n", files.com_path.c_str());
    return false;
  }
  if (write_debug_info(info, files.com_path, error)) return true;
  std::fprintf(stderr, "veldrin-run: %s\n", error.c_str());
  return false;
}

// The counts dosrun wrote, by address in the program's code segment.
std::optional<std::map<uint32_t, uint64_t>> read_counts(const std::string& path) {
  std::string text;
  if (!read_whole_file(path, text)) return std::nullopt;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.contains("counts")) return std::nullopt;
  std::map<uint32_t, uint64_t> linear;
  for (const auto& pair : j["counts"]) linear[pair.at(0).get<uint32_t>()] += pair.at(1).get<uint64_t>();
  return code_segment_counts(linear, CODE_BASE);
}

void report_profile(const CommandLine& line, const SourceFiles& files, const debug_info::DebugInfo& info,
                    const std::string& profile_path, const std::string& image) {
  std::optional<std::map<uint32_t, uint64_t>> counts = read_counts(profile_path);
  std::string source;
  if (!counts) {
    std::fprintf(stderr, "veldrin-run: the run left no profile\n");
    return;
  }
  read_whole_file(files.source_path, source);
  Profile profile = profile_of(*counts, info, image);
  std::string out = option_value(line, "--profile-out");
  if (has_option(line, "--profile")) std::fputs(profile_text(profile, decode_cp866(source), HOT_LINES).c_str(), stderr);
  if (!out.empty() && !write_whole_file(out, profile_json(profile)))
    std::fprintf(stderr, "veldrin-run: cannot write %s\n", out.c_str());
}

int run_program(const CommandLine& line, const std::string& com_path, const std::string& profile_path) {
  std::optional<std::string> dosrun = find_build_tool("dosrun", "tools");
  if (!dosrun) {
    std::fprintf(stderr, "veldrin-run: cannot find dosrun (build the project, or set VELDRIN_BUILD)\n");
    return STATUS_TOOL_FAILURE;
  }
  std::vector<std::string> argv = {*dosrun};
  for (const ToolOption& option : line.options) {
    if (own_option(option.name)) continue;
    argv.push_back(option.name);
    if (!option.value.empty()) argv.push_back(option.value);
  }
  if (!profile_path.empty()) argv.insert(argv.end(), {"--profile", profile_path});
  argv.push_back(com_path);
  argv.insert(argv.end(), line.tail.begin(), line.tail.end());
  ChildRun run = run_child(argv, "");
  if (!run.started) {
    std::fprintf(stderr, "veldrin-run: cannot run %s\n", dosrun->c_str());
    return STATUS_TOOL_FAILURE;
  }
  return run.status;
}

int compile_and_run(const CommandLine& line) {
  SourceFiles files = source_files_for(line.source);
  WorkDirectory work;
  if (int status = refusal_before_compiling(line.source, files, work); status >= 0) return status;
  ConsoleDisplay display(stderr, line.raw);
  bool profile = has_option(line, "--profile") || has_option(line, "--profile-out");
  bool debug = has_option(line, "-g");
  DebugInfoRecorder recorder;
  int status = compile_in_work_directory(work.path(), files, display, debug || profile ? &recorder : nullptr);
  if (status != 0 || noted_signal()) return status;

  std::string assembly;
  if (!read_whole_file(work.path() + "/" + files.asm_base_name, assembly)) {
    std::fprintf(stderr, "veldrin-run: veldrin wrote no %s\n", files.asm_base_name.c_str());
    return STATUS_TOOL_FAILURE;
  }
  std::string com_path = work.path() + "/program.com";
  Assembly program = assemble_program(assembly);
  AssemblyOutcome outcome = assemble_to_com(program, files.asm_path, com_path);
  // A signal during the assembly may have removed the .COM being written:
  // the tool ends by it without a word on that.
  if (noted_signal()) return 0;
  if (outcome.status != 0) return report_kept_refusal(outcome, assembly, files, display);
  debug_info::DebugInfo info;
  if (debug || profile) {
    info = debug_info_for(recorder, program,
                          {base_name(files.source_path), files.asm_base_name, base_name(files.com_path)});
  }
  if (debug && !keep_debug_build(program.image, files, info)) return STATUS_FILE_FAILURE;
  std::fflush(stderr);
  std::string profile_path = profile ? work.path() + "/profile.json" : "";
  status = run_program(line, com_path, profile_path);
  if (profile && !noted_signal()) report_profile(line, files, info, profile_path, program.image);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line = parse_command_line(SYNTAX, std::vector<std::string>(argv + 1, argv + argc));
  if (int status = answer_help_or_error(SYNTAX, line); status >= 0) return status;
  // A signal that would end the tool is passed on to the step running and
  // ends the tool once the work directory is gone.
  note_ending_signals();
  int status = compile_and_run(line);
  end_by_noted_signal();
  return status;
}
