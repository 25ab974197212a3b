// veldrin-build and veldrin-run as a user calls them: a table of invocations
// (names, options, --help, compile errors in a pipe and on a terminal,
// refused asm lines, the program's own output and status) with the exact
// output and status each must give, and the files each leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/com_limits.h"
#include "files.h"
#include "scratch_dir.h"
#include "terminal_process.h"
#include "text/cp866.h"
#include "text/messages.h"
#include "toolchain.h"

using test_support::ProcessRun;
using test_support::ScratchDir;
using test_support::run_on_terminal;
using test_support::shell_quote;

namespace {

// The two commands, quoted for the shell.
const std::string RUN = shell_quote(test_support::tools().veldrin_run);
const std::string BUILD = shell_quote(test_support::tools().veldrin_build);

const std::string PRINTS_A =
    "begin\n"
    "  asm mov     DL,65\n"
    "  asm mov     AH,2\n"
    "  asm int     21H\n"
    "end\n";
const std::string ECHOES_TAIL_AND_EXITS_5 =
    "begin\n"
    "  asm mov     DL,CS:[130]\n"  // the tail starts at CS:81h with a blank
    "  asm mov     AH,2\n"
    "  asm int     21H\n"
    "  asm mov     AX,4C05H\n"
    "  asm int     21H\n"
    "end\n";
const std::string NAME_MISSING = "begin\n  x = 1;\nend\n";
const std::string SIZE_UNKNOWN =
    "begin\n"
    "  /* asm in a comment */ asm mov     DS:[0],1\n"
    "end\n";
const std::string RUNS_FOREVER = "begin\n  while TRUE do\n  end\nend\n";

std::string cp866(Msg id) { return encode_cp866(message_text(id)); }
// The readable console shows a message as the table stores it, in UTF-8.
std::string text(Msg id) { return message_text(id); }
std::string english(Msg id) { return message_entry(id).english; }

enum class Stream { PIPE, TERMINAL };

struct Invocation {
  std::string name;
  std::map<std::string, std::string> files;  // written before the call
  std::string command;                       // the tool's path comes first
  Stream stream;
  int status;
  std::string out;  // on a terminal: everything the terminal shows
  std::string err;
  std::vector<std::string> files_after;  // every file then in the directory
};

std::vector<Invocation> invocations() {
  const std::string no_identifier = cp866(Msg::NO_IDENTIFIER);
  const std::string refusal =
      "vasm: PROG.ASM:14: cannot assemble \"        mov     DS:[0],1\": operand size unknown: "
      "write \"byte ptr\" or \"word ptr\"\n"
      "prog.vld:2:   /* asm in a comment */ asm mov     DS:[0],1\n";
  return {
      {"run_unknown_option", {}, RUN + " --bogus prog", Stream::PIPE, 125, "",
       "veldrin-run: unknown option --bogus; try 'veldrin-run --help'\n", {}},
      {"build_refuses_an_option_of_run", {}, BUILD + " --count prog", Stream::PIPE, 125, "",
       "veldrin-build: unknown option --count; try 'veldrin-build --help'\n", {}},
      {"run_option_without_value", {}, RUN + " --limit", Stream::PIPE, 125, "",
       "veldrin-run: --limit needs a value; try 'veldrin-run --help'\n", {}},
      {"run_option_with_a_word", {}, RUN + " --time-limit soon prog", Stream::PIPE, 125, "",
       "veldrin-run: --time-limit needs a number; try 'veldrin-run --help'\n", {}},
      {"run_option_with_two_points", {}, RUN + " --time-limit 1.2.3 prog", Stream::PIPE, 125, "",
       "veldrin-run: --time-limit needs a number; try 'veldrin-run --help'\n", {}},
      {"build_without_a_source", {}, BUILD, Stream::PIPE, 125, "",
       "veldrin-build: no source file named; try 'veldrin-build --help'\n", {}},
      // In a pipe the compiler's progress is left out; with --raw it is passed on.
      {"run_capitals_without_extension", {{"prog.vld", PRINTS_A}}, RUN + " PROG", Stream::PIPE, 0, "A",
       "", {"prog.vld"}},
      {"run_name_in_another_case", {{"Prog.Vld", PRINTS_A}}, RUN + " --raw pROG.vld", Stream::PIPE, 0, "A",
       "\rPROG.VLD(2)\rPROG.VLD(3)\rPROG.VLD(4)\rPROG.VLD(5)\n", {"Prog.Vld"}},
      {"run_root_and_disk_limit_go_to_dosrun", {{"prog.vld", PRINTS_A}},
       RUN + " --disk-limit 1k --root missing prog", Stream::PIPE, 125, "",
       "dosrun: cannot open the folder missing as the drive's root\n",
       {"prog.vld"}},
      {"run_tail_and_exit_status", {{"prog.vld", ECHOES_TAIL_AND_EXITS_5}}, RUN + " prog Zed", Stream::PIPE, 5,
       "Z", "", {"prog.vld"}},
      // The file named exactly wins over one that differs in case; with none
      // exact, two that match without regard to case are refused.
      {"run_exact_name_wins", {{"prog.vld", PRINTS_A}, {"Prog.vld", NAME_MISSING}}, RUN + " prog.vld",
       Stream::PIPE, 0, "A", "", {"Prog.vld", "prog.vld"}},
      {"run_exact_name_wins_without_ext", {{"prog.vld", NAME_MISSING}, {"Prog.vld", PRINTS_A}}, RUN + " Prog",
       Stream::PIPE, 0, "A", "", {"Prog.vld", "prog.vld"}},
      {"build_refuses_two_case_matches", {{"prog.vld", PRINTS_A}, {"Prog.vld", PRINTS_A}}, BUILD + " PROG",
       Stream::PIPE, 5, "",
       "veldrin-build: cannot choose the source PROG: the name matches Prog.vld and prog.vld, which differ only "
       "in letter case: name one of them exactly\n",
       {"Prog.vld", "prog.vld"}},
      // An option of the tool after the source goes to the program, with a note, once.
      {"run_own_option_in_the_tail", {{"prog.vld", ECHOES_TAIL_AND_EXITS_5}}, RUN + " prog --count --limit 9",
       Stream::PIPE, 5, "-",
       "veldrin-run: --count after the program's name goes to the program; put options before it\n", {"prog.vld"}},
      {"run_options_ended_by_dashes", {{"prog.vld", ECHOES_TAIL_AND_EXITS_5}}, RUN + " -- prog --count",
       Stream::PIPE, 5, "-", "", {"prog.vld"}},
      {"run_with_a_limit", {{"prog.vld", RUNS_FOREVER}}, RUN + " --limit 1000 prog 2>/dev/null", Stream::PIPE,
       124, "", "", {"prog.vld"}},
      {"run_source_missing", {}, RUN + " nothere", Stream::PIPE, 1, "",
       cp866(Msg::CANNOT_OPEN) + "The compiler looked for NOTHERE.VLD, in any letter case, and found no such file.\n",
       {}},
      // In a pipe: the message as the compiler wrote it, then its place and meaning.
      {"run_compile_error_in_a_pipe", {{"prog.vld", NAME_MISSING}}, RUN + " prog", Stream::PIPE, 2, "",
       no_identifier + "prog.vld:2:3: Identifier expected\n", {"prog.vld"}},
      {"build_compile_error_in_a_pipe", {{"prog.vld", NAME_MISSING}}, BUILD + " prog", Stream::PIPE, 2, "",
       no_identifier + "prog.vld:2:3: Identifier expected\n", {"PROG.ASM", "prog.vld"}},
      // On a terminal a good build clears its progress line.
      {"run_on_a_terminal_clears_progress", {{"prog.vld", PRINTS_A}}, RUN + " prog", Stream::TERMINAL, 0,
       "\rPROG.VLD(2)\rPROG.VLD(3)\rPROG.VLD(4)\rPROG.VLD(5)\r\x1b[KA", "", {"prog.vld"}},
      // The echoed line is UTF-8 when it is valid UTF-8 (else CP866, below);
      // a byte-order mark and CR-only line ends are explained.
      {"run_utf8_line_on_a_terminal", {{"prog.vld", "begin\n  word \xD1\x81\xD1\x87\xD1\x91\xD1\x82;\nend\n"}},
       RUN + " prog", Stream::TERMINAL, 2,
       "\rPROG.VLD(2)\n" + text(Msg::NO_IDENTIFIER) + english(Msg::NO_IDENTIFIER) +
           "\nprog.vld:2:8:   word \xD1\x81\xD1\x87\xD1\x91\xD1\x82;\n" + std::string(21, ' ') + "^\n",
       "", {"prog.vld"}},
      {"run_byte_order_mark_on_a_terminal", {{"prog.vld", "\xEF\xBB\xBF" "begin\nend\n"}}, RUN + " prog",
       Stream::TERMINAL, 2,
       "\n" + text(Msg::UNDEFINED_NAME) + english(Msg::UNDEFINED_NAME) +
           "\nprog.vld:1:1: \xEF\xBB\xBF" "begin\n" + std::string(14, ' ') + "^\nThe source begins with a UTF-8 byte-order mark (bytes EF BB BF), "
           "which the compiler reads as text of line 1: save the file without it.\n",
       "", {"prog.vld"}},
      {"run_cr_line_ends_on_a_terminal", {{"prog.vld", "begin\r  x = 1;\rend\r"}}, RUN + " prog", Stream::TERMINAL, 2,
       "\n" + text(Msg::NO_IDENTIFIER) + english(Msg::NO_IDENTIFIER) +
           "\nprog.vld:1:8: begin  x = 1;end\n" + std::string(21, ' ') + "^\nThe source ends lines with CR alone, which the compiler does not take "
           "for a line end: what shows as several lines is one line to it. End lines with LF or CR LF.\n",
       "", {"prog.vld"}},
      {"run_compile_error_on_a_terminal", {{"prog.vld", NAME_MISSING}}, RUN + " prog", Stream::TERMINAL, 2,
       "\rPROG.VLD(2)\n" + text(Msg::NO_IDENTIFIER) + english(Msg::NO_IDENTIFIER) + "\nprog.vld:2:3:   x = 1;\n" +
           std::string(16, ' ') + "^\n",
       "", {"prog.vld"}},
      {"build_error_on_line_1_on_a_terminal", {{"prog.vld", "begin x = 1; end\n"}}, BUILD + " prog",
       Stream::TERMINAL, 2,
       "\n" + text(Msg::NO_IDENTIFIER) + english(Msg::NO_IDENTIFIER) + "\nprog.vld:1:7: begin x = 1; end\n" +
           std::string(20, ' ') + "^\n",
       "", {"PROG.ASM", "prog.vld"}},
      {"build_error_raw_in_a_pipe", {{"prog.vld", NAME_MISSING}}, BUILD + " --raw prog", Stream::PIPE, 2, "",
       "\rPROG.VLD(2)\n" + no_identifier, {"PROG.ASM", "prog.vld"}},
      {"build_compile_error_raw_on_a_terminal", {{"prog.vld", NAME_MISSING}}, BUILD + " --raw prog",
       Stream::TERMINAL, 2, "\rPROG.VLD(2)\n" + no_identifier, "", {"PROG.ASM", "prog.vld"}},
      {"run_source_missing_on_a_terminal", {}, RUN + " nothere", Stream::TERMINAL, 1,
       text(Msg::CANNOT_OPEN) + english(Msg::CANNOT_OPEN) +
           "\nThe compiler looked for NOTHERE.VLD, in any letter case, and found no such file.\n",
       "", {}},
      {"run_refused_asm_line_keeps_the_asm", {{"prog.vld", SIZE_UNKNOWN}}, RUN + " prog", Stream::PIPE, 4, "",
       refusal, {"PROG.ASM", "prog.vld"}},
      {"build_refused_asm_line", {{"prog.vld", SIZE_UNKNOWN}}, BUILD + " prog", Stream::PIPE, 4, "", refusal,
       {"PROG.ASM", "prog.vld"}},
  };
}

void PrintTo(const Invocation& call, std::ostream* out) { *out << call.name; }

class Command : public ::testing::TestWithParam<Invocation> {};

}  // namespace

TEST_P(Command, Output) {
  const Invocation& call = GetParam();
  ScratchDir dir;
  for (const auto& [name, contents] : call.files) dir.write(name, contents);
  ProcessRun r = call.stream == Stream::TERMINAL ? run_on_terminal(dir.path(), call.command)
                                                 : test_support::run_shell(dir.path(), call.command);
  EXPECT_EQ(r.status, call.status) << r.out << r.err;
  EXPECT_EQ(r.out, call.out);
  EXPECT_EQ(r.err, call.err);
  EXPECT_EQ(dir.entries(), call.files_after);
}

INSTANTIATE_TEST_SUITE_P(, Command, ::testing::ValuesIn(invocations()),
                         [](const auto& info) { return info.param.name; });

// --help among the options answers with the usage on standard output and
// builds nothing (for veldrin-run, words after the source are the program's);
// the usage names every option and the statuses of the tool.
TEST(ToolHelp, PrintsTheUsageOfEveryOption) {
  struct Case {
    std::string command;
    std::string first_line;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {RUN + " --count --help prog",
       "usage: veldrin-run [--raw] [--count] [--limit N] [--time-limit S] [--root DIR]\n"
       "                   [--disk-limit N] [-g] [--profile] [--profile-out FILE]\n"
       "                   PROG[.VLD] [ARGS...]\n",
       {"--count", "--limit N", "--time-limit S", "default 60", "--root DIR", "--disk-limit N", "-g ",
        "--profile ", "--profile-out FILE", "--raw",
        "-h, --help", "4 a line", "125"}},
      {BUILD + " prog --help",
       "usage: veldrin-build [--raw] [-W] [-g] PROG[.VLD] [-o PROG.COM]\n",
       {"-o FILE", "-W", "-g ", "PROG.DBG", "--raw", "-h, --help", "4 a line", "5 a file", "125"}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("prog.vld", PRINTS_A);
    ProcessRun r = test_support::run_shell(dir.path(), c.command);
    EXPECT_EQ(r.status, 0) << c.command;
    EXPECT_EQ(r.err, "") << c.command;
    EXPECT_TRUE(r.out.starts_with(c.first_line)) << r.out;
    for (const std::string& word : c.mentions) EXPECT_NE(r.out.find(word), std::string::npos) << word;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"prog.vld"}) << c.command;
  }
}

// A recursion without end used to overwrite its stack until the time limit;
// it now stops with status 3 once the stack wraps (the time limit here only
// keeps a regression from taking the default 60 s).
TEST(VeldrinRun, RunawayRecursionStopsWhenTheStackWraps) {
  ScratchDir dir;
  dir.write("prog.vld", "void forever()\n  forever();\nend\n\nbegin\n  forever();\nend\n");
  ProcessRun r = test_support::run_shell(dir.path(), RUN + " --time-limit 10 prog");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(r.err.starts_with("dosrun: the stack wrapped around its segment (SS = ")) << r.err;
}

// An error past line 65535 is shown at its true line, with that line's text.
TEST(VeldrinBuild, ErrorBeyondLine65535ShowsItsTrueLine) {
  ScratchDir dir;
  dir.write("prog.vld", "begin\n" + std::string(69998, '\n') + "  x = 1;\nend\n");
  ProcessRun r = run_on_terminal(dir.path(), BUILD + " prog");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.out.ends_with("\rPROG.VLD(70000)\n" + text(Msg::NO_IDENTIFIER) + english(Msg::NO_IDENTIFIER) +
                              "\nprog.vld:70000:3:   x = 1;\n" + std::string(20, ' ') + "^\n"))
      << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
}

// A long line is shown as a window around the error's point, with the caret
// under it; in a pipe the place names the column.
TEST(VeldrinBuild, ShowsALongLineAsAWindowAroundTheError) {
  ScratchDir dir;
  dir.write("prog.vld", "begin\n" + std::string(100000, ' ') + "x = 1; // " + std::string(500, '-') + "\nend\n");
  ProcessRun shown = run_on_terminal(dir.path(), BUILD + " prog");
  EXPECT_EQ(shown.status, 2);
  const std::string place = "prog.vld:2:100001: ";
  size_t at = shown.out.find(place);
  ASSERT_NE(at, std::string::npos) << shown.out.substr(0, 300);
  std::string line = shown.out.substr(at, shown.out.find('\n', at) - at);
  std::string caret = shown.out.substr(at + line.size() + 1, shown.out.find('\n', at + line.size() + 1) - at - line.size() - 1);
  EXPECT_EQ(line.size(), place.size() + 100);
  EXPECT_TRUE(line.starts_with(place + "...")) << line;
  EXPECT_TRUE(line.ends_with("---...")) << line;
  ASSERT_EQ(caret.find_first_not_of(' '), caret.size() - 1) << caret;
  EXPECT_EQ(caret.back(), '^');
  EXPECT_EQ(line.substr(caret.size() - 1, 6), "x = 1;");

  ProcessRun piped = test_support::run_shell(dir.path(), BUILD + " prog");
  EXPECT_TRUE(piped.err.ends_with("\nprog.vld:2:100001: Identifier expected\n")) << piped.err;
}

// The sizes printed add up to the .COM, and the strings are its last bytes.
TEST(VeldrinBuild, WritesBesideTheSourceAndMeasures) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  dir.write("sub/prog.vld",
            "void put(char @s) end\n"
            "begin\n"
            "  put(\"Hi\");\n"
            "  put(\"\");\n"
            "end\n");
  ProcessRun r = test_support::run_shell(dir.path(), BUILD + " SUB/PROG");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string program = dir.read("sub/PROG.COM");
  ASSERT_GT(program.size(), 4u);
  size_t code = program.size() - 4;  // "Hi", its NUL and the empty string's NUL
  EXPECT_EQ(program.substr(code), std::string("Hi\0\0", 4));
  EXPECT_TRUE(dir.exists("sub/PROG.ASM"));
  // In a pipe the sizes line stands alone on standard output.
  EXPECT_EQ(r.out, "sub/PROG.COM: " + std::to_string(code) + " bytes of code, 4 bytes of strings\n");
  EXPECT_EQ(r.err, "");
}

// Folder permissions do not bind root: as root, the tool runs as nobody.
std::string unprivileged(const std::string& command) {
  return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " + command : command;
}

// A source in a folder that cannot be written builds: the .ASM goes beside
// the .COM, or, when that folder cannot be written either, into a temporary
// folder that the message names.
TEST(VeldrinBuild, BuildsASourceInAReadOnlyFolder) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  fs::create_directory(dir.path() / "src");
  fs::create_directory(dir.path() / "out");
  dir.write("src/prog.vld", PRINTS_A);
  fs::permissions(dir.path() / "src", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir.path() / "out", fs::perms::all);
  const std::string note = "veldrin-build: src/ cannot be written (Permission denied): the assembly text is in ";

  ProcessRun beside_com = test_support::run_shell(dir.path(), unprivileged(BUILD + " src/prog -o out/p.com"));
  EXPECT_EQ(beside_com.status, 0) << beside_com.err;
  EXPECT_EQ(beside_com.err, note + "out/PROG.ASM\n");
  EXPECT_TRUE(dir.exists("out/p.com"));
  std::string assembly = dir.read("out/PROG.ASM");
  EXPECT_NE(assembly.find("code    segment"), std::string::npos);

  fs::create_directory(dir.path() / "locked");
  fs::permissions(dir.path() / "locked", fs::perms::others_write | fs::perms::group_write, fs::perm_options::remove);
  ProcessRun nowhere = test_support::run_shell(dir.path(), unprivileged(BUILD + " src/prog -o locked/q.com"));
  EXPECT_EQ(nowhere.status, 5) << nowhere.err;
  ASSERT_TRUE(nowhere.err.starts_with(note)) << nowhere.err;
  size_t line_end = nowhere.err.find('\n');
  fs::path kept = nowhere.err.substr(note.size(), line_end - note.size());
  EXPECT_EQ(test_support::read_file(kept), assembly);
  fs::remove_all(kept.parent_path());
  EXPECT_EQ(nowhere.err.substr(line_end + 1), "veldrin-build: cannot create locked/q.com: Permission denied\n");
  EXPECT_TRUE(fs::is_empty(dir.path() / "locked"));
}

// A program past a .COM's size is refused in dosrun's words, at the line of
// the .ASM that passes it, and no .COM is written: the largest that fits
// builds.
TEST(VeldrinBuild, RefusesAProgramLargerThanACom) {
  struct Case {
    int nops;
    int status;
  };
  // The compiler's head and tail take 30 bytes of the image around the nops.
  for (Case c : {Case{65278 - 30, 0}, Case{65278 - 29, 4}, Case{140000, 4}}) {
    SCOPED_TRACE(c.nops);
    ScratchDir dir;
    std::string body;
    for (int i = 0; i < c.nops; ++i) body += "  asm nop\n";
    dir.write("prog.vld", "begin\n" + body + "end\n");
    ProcessRun r = test_support::run_shell(dir.path(), BUILD + " prog");
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(dir.read("PROG.COM").size(), 65278u);
      continue;
    }
    EXPECT_NE(r.err.find("\": " + com_size_refusal() + "\n"), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("PROG.COM"));
  }
}

TEST(VeldrinBuild, NamesTheOutputWithO) {
  ScratchDir dir;
  dir.write("prog.vld", PRINTS_A);
  ProcessRun r = test_support::run_shell(dir.path(), BUILD + " prog.vld -o a.com");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string program = dir.read("a.com");
  EXPECT_NE(r.out.find("a.com: " + std::to_string(program.size()) + " bytes of code, 0 bytes of strings\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(dir.exists("PROG.COM"));
  ProcessRun ran = test_support::run_shell(dir.path(), shell_quote(test_support::tools().dosrun) + " a.com");
  EXPECT_EQ(ran.out, "A");

  // An output that cannot be created is a file failure, named with its
  // reason, not a refused line or a usage error.
  ProcessRun nowhere = test_support::run_shell(dir.path(), BUILD + " prog -o no/such/dir/a.com");
  EXPECT_EQ(nowhere.status, 5) << nowhere.err;
  EXPECT_EQ(nowhere.err, "veldrin-build: cannot create no/such/dir/a.com: No such file or directory\n");
}

// A line refused only once the whole program is read (a jump to a label
// defined nowhere) names its .ASM line too; the tool adds the asm line of
// the source it came from (not the commented-out one above it).
TEST(VeldrinBuild, RefusedEndLinePointsAtItsAsm) {
  ScratchDir dir;
  dir.write("prog.vld",
            "begin\n"
            "  // asm jmp     nowhere\n"
            "  asm jmp     nowhere\n"
            "end\n");
  ProcessRun r = test_support::run_shell(dir.path(), BUILD + " prog");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err,
            "vasm: PROG.ASM:14: cannot assemble \"        jmp     nowhere\": label \"NOWHERE\" is not defined\n"
            "prog.vld:3:   asm jmp     nowhere\n");
}
