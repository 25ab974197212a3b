// veldrin-build and veldrin-run as a user calls them: a table of invocations
// (names, options, --help, compile errors in a pipe and on a terminal,
// refused asm lines, the program's own output and status) with the exact
// output and status each must give, and the files each leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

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
      {"run_name_in_capitals_without_extension", {{"prog.vld", PRINTS_A}}, RUN + " PROG", Stream::PIPE, 0, "A",
       "\rPROG.VLD(2)\rPROG.VLD(3)\rPROG.VLD(4)\rPROG.VLD(5)\n", {"prog.vld"}},
      {"run_name_in_another_case", {{"Prog.Vld", PRINTS_A}}, RUN + " --raw pROG.vld", Stream::PIPE, 0, "A",
       "\rPROG.VLD(2)\rPROG.VLD(3)\rPROG.VLD(4)\rPROG.VLD(5)\n", {"Prog.Vld"}},
      {"run_tail_and_exit_status", {{"prog.vld", ECHOES_TAIL_AND_EXITS_5}}, RUN + " prog Zed", Stream::PIPE, 5,
       "Z", "\rPROG.VLD(2)\rPROG.VLD(3)\rPROG.VLD(4)\rPROG.VLD(5)\rPROG.VLD(6)\rPROG.VLD(7)\n", {"prog.vld"}},
      // An option of the tool after the source goes to the program, with a note, once.
      {"run_own_option_in_the_tail", {{"prog.vld", ECHOES_TAIL_AND_EXITS_5}}, RUN + " prog --count --limit 9",
       Stream::PIPE, 5, "-",
       "veldrin-run: --count after the program's name goes to the program; put options before it\n"
       "\rPROG.VLD(2)\rPROG.VLD(3)\rPROG.VLD(4)\rPROG.VLD(5)\rPROG.VLD(6)\rPROG.VLD(7)\n",
       {"prog.vld"}},
      {"run_options_ended_by_dashes", {{"prog.vld", ECHOES_TAIL_AND_EXITS_5}}, RUN + " -- prog --count",
       Stream::PIPE, 5, "-", "\rPROG.VLD(2)\rPROG.VLD(3)\rPROG.VLD(4)\rPROG.VLD(5)\rPROG.VLD(6)\rPROG.VLD(7)\n",
       {"prog.vld"}},
      {"run_with_a_limit", {{"prog.vld", RUNS_FOREVER}}, RUN + " --limit 1000 prog 2>/dev/null", Stream::PIPE,
       124, "", "", {"prog.vld"}},
      {"run_source_missing", {}, RUN + " nothere", Stream::PIPE, 1, "", cp866(Msg::CANNOT_OPEN), {}},
      {"run_compile_error_in_a_pipe", {{"prog.vld", NAME_MISSING}}, RUN + " prog", Stream::PIPE, 2, "",
       "\rPROG.VLD(2)\n" + no_identifier, {"prog.vld"}},
      {"build_compile_error_in_a_pipe", {{"prog.vld", NAME_MISSING}}, BUILD + " prog", Stream::PIPE, 2,
       "\rPROG.VLD(2)\n" + no_identifier, "", {"PROG.ASM", "prog.vld"}},
      {"run_compile_error_on_a_terminal", {{"prog.vld", NAME_MISSING}}, RUN + " prog", Stream::TERMINAL, 2,
       "\rPROG.VLD(2)\n" + text(Msg::NO_IDENTIFIER) + english(Msg::NO_IDENTIFIER) + "\nprog.vld:2:   x = 1;\n", "",
       {"prog.vld"}},
      {"build_error_on_line_1_on_a_terminal", {{"prog.vld", "begin x = 1; end\n"}}, BUILD + " prog",
       Stream::TERMINAL, 2,
       "\n" + text(Msg::NO_IDENTIFIER) + english(Msg::NO_IDENTIFIER) + "\nprog.vld:1: begin x = 1; end\n", "",
       {"PROG.ASM", "prog.vld"}},
      {"build_compile_error_raw_on_a_terminal", {{"prog.vld", NAME_MISSING}}, BUILD + " --raw prog",
       Stream::TERMINAL, 2, "\rPROG.VLD(2)\n" + no_identifier, "", {"PROG.ASM", "prog.vld"}},
      {"run_source_missing_on_a_terminal", {}, RUN + " nothere", Stream::TERMINAL, 1,
       text(Msg::CANNOT_OPEN) + english(Msg::CANNOT_OPEN) + "\n", "", {}},
      {"run_refused_asm_line_keeps_the_asm", {{"prog.vld", SIZE_UNKNOWN}}, RUN + " prog", Stream::PIPE, 4, "",
       "\rPROG.VLD(2)\rPROG.VLD(3)\n" + refusal, {"PROG.ASM", "prog.vld"}},
      {"build_refused_asm_line", {{"prog.vld", SIZE_UNKNOWN}}, BUILD + " prog", Stream::PIPE, 4,
       "\rPROG.VLD(2)\rPROG.VLD(3)\n", refusal, {"PROG.ASM", "prog.vld"}},
  };
}

void PrintTo(const Invocation& call, std::ostream* out) { *out << call.name; }

class ToolInvocation : public ::testing::TestWithParam<Invocation> {};

}  // namespace

TEST_P(ToolInvocation, GivesItsOutputAndStatus) {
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

INSTANTIATE_TEST_SUITE_P(Table, ToolInvocation, ::testing::ValuesIn(invocations()),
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
       "usage: veldrin-run [--raw] [--count] [--limit N] [--time-limit S] PROG[.VLD] [ARGS...]\n",
       {"--count", "--limit N", "--time-limit S", "default 60", "--raw", "-h, --help", "4 a line", "125"}},
      {BUILD + " prog --help",
       "usage: veldrin-build [--raw] PROG[.VLD] [-o PROG.COM]\n",
       {"-o FILE", "--raw", "-h, --help", "4 a line", "125"}},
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
  EXPECT_NE(r.err.find("\ndosrun: the stack wrapped around its segment (SS = "), std::string::npos) << r.err;
}

// An error past line 65535 is shown at its true line, with that line's text.
TEST(VeldrinBuild, ErrorBeyondLine65535ShowsItsTrueLine) {
  ScratchDir dir;
  dir.write("prog.vld", "begin\n" + std::string(69998, '\n') + "  x = 1;\nend\n");
  ProcessRun r = run_on_terminal(dir.path(), BUILD + " prog");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.out.ends_with("\rPROG.VLD(70000)\n" + text(Msg::NO_IDENTIFIER) + english(Msg::NO_IDENTIFIER) +
                              "\nprog.vld:70000:   x = 1;\n"))
      << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
}

// The sizes printed add up to the .COM, and the strings are its last bytes.
TEST(VeldrinBuild, WritesTheProgramBesideTheSourceAndMeasuresIt) {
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
  EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1),
            "sub/PROG.COM: " + std::to_string(code) + " bytes of code, 4 bytes of strings\n");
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

  // An output that cannot be created is the tool's failure, not a refused line.
  ProcessRun nowhere = test_support::run_shell(dir.path(), BUILD + " prog -o no/such/dir/a.com");
  EXPECT_EQ(nowhere.status, 125) << nowhere.err;
  EXPECT_EQ(nowhere.err.find("prog.vld:"), std::string::npos) << nowhere.err;
}

// A line refused only once the whole program is read (a jump to a label
// defined nowhere) names its .ASM line too; the tool adds the asm line of
// the source it came from (not the commented-out one above it).
TEST(VeldrinBuild, LineRefusedAtTheEndPointsAtItsAsmStatement) {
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
