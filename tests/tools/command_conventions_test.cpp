// Every command of the toolchain, the scripts among them, as a user first
// meets it: -h and --help print the same usage on standard output, --version
// one line with the project's version, and a usage error one line on
// standard error naming the problem, with status 125 and nothing on
// standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"

using test_support::ProcessRun;

namespace {

// Runs each command of a table as a real process and compares its exit status, standard output and
// standard error with what the table expects. commands() builds the table, one Command per program
// or script, each with its own UsageError rows. The parameterized suite EveryCommand turns every
// row into three tests, Help, Version and UsageError, which all start the command through run(). A
// command added to the table is therefore covered by all three without further code.
struct UsageError {
  std::vector<std::string> words;
  std::string message;  // the whole of standard error
};

struct Command {
  std::string name;     // as it names itself
  // A leading slash tells a built program from a script when the test is named, so a script's path
  // must stay relative.
  std::string program;  // a path, or a script's path from the top of the tree
  // Compared as a prefix: an entry ending in a line feed pins the whole first line, one ending in
  // "[" leaves the list of options open.
  std::string first_usage_line;
  std::vector<UsageError> errors;
};

// Takes the command as a user would type it, which for a script is its path and not the name that
// begins the message. It also supplies the closing line feed, so a message built with it needs
// none of its own.
std::string try_help(const std::string& invoked) { return "; try '" + invoked + " --help'\n"; }

std::vector<Command> commands() {
  // An empty word list, as in veldrin-build's last row, starts the command with no arguments at
  // all.
  std::vector<Command> table = {
      {"veldrin-build", VELDRIN_BUILD_PATH, "usage: veldrin-build [",
       {{{"--bogus", "p"}, "veldrin-build: unknown option --bogus" + try_help("veldrin-build")},
        {{"-o"}, "veldrin-build: -o needs a value" + try_help("veldrin-build")},
        {{}, "veldrin-build: no source file named" + try_help("veldrin-build")}}},
      {"veldrin-run", VELDRIN_RUN_PATH, "usage: veldrin-run [",
       {{{"--limit", "soon", "p"}, "veldrin-run: --limit needs a number" + try_help("veldrin-run")}}},
      {"dosrun", DOSRUN_PATH, "usage: dosrun [",
       {{{"-x", "P.COM"}, "dosrun: unknown option -x" + try_help("dosrun")},
        {{}, "dosrun: no program given" + try_help("dosrun")}}},
      {"vasm", VASM_PATH, "usage: vasm IN.ASM OUT.COM\n",
       {{{"a.asm"}, "vasm: no OUT.COM named" + try_help("vasm")},
        {{"a", "b", "c"}, "vasm: one name too many: c" + try_help("vasm")}}},
      {"vasm2nasm", VASM2NASM_PATH, "usage: vasm2nasm IN.ASM OUT.NASM\n",
       {{{"--bogus", "a", "b"}, "vasm2nasm: unknown option --bogus" + try_help("vasm2nasm")}}},
      {"lzunpack", LZUNPACK_PATH, "usage: lzunpack IN OUT\n",
       {{{}, "lzunpack: no IN named" + try_help("lzunpack")}}},
      {"veldrin-debug", VELDRIN_DEBUG_PATH, "usage: veldrin-debug\n",
       {{{"prog.vld"}, "veldrin-debug: unexpected argument prog.vld" + try_help("veldrin-debug")},
        {{"--port", "9"}, "veldrin-debug: unknown option --port" + try_help("veldrin-debug")}}},
      {"cpu8086-check", CPU8086_CHECK_PATH, "usage: cpu8086-check [",
       {{{}, "cpu8086-check: no capture file named" + try_help("cpu8086-check")},
        {{"--metadata"}, "cpu8086-check: --metadata needs a file" + try_help("cpu8086-check")},
        {{"-x", "a.json"}, "cpu8086-check: unknown option -x" + try_help("cpu8086-check")}}},
  };
  const std::string cmake_words = " is not a cmake setting (-DNAME=VALUE, -UNAME or -GGENERATOR)";
  for (std::string script : {"build", "test"}) {
    std::string path = "scripts/" + script + ".sh";
    // The valid -DX=1 comes first, so the message must pass over it and name only --bogus.
    table.push_back({script + ".sh", path, "usage: " + path + " [CMAKE-SETTING...]\n",
                     {{{"-DX=1", "--bogus"}, script + ".sh: --bogus" + cmake_words + try_help(path)}}});
  }
  for (std::string script : {"deps", "wasm_build"}) {
    std::string path = "scripts/" + script + ".sh";
    // The parentheses are needed because + binds tighter than ?:. For wasm_build the line ends
    // right after the path.
    table.push_back({script + ".sh", path, "usage: " + path + (script == "deps" ? " [--build]\n" : "\n"),
                     {{{"--bogus"}, script + ".sh: unknown option --bogus" + try_help(path)},
                      {{"now"}, script + ".sh: unexpected argument now" + try_help(path)}}});
  }
  table.push_back({"example.sh", "scripts/example.sh", "usage: scripts/example.sh [PROG.vld]\n",
                   {{{"a.vld", "b.vld"}, "example.sh: more than one program named" + try_help("scripts/example.sh")}}});
  // A missing value and one that is no number must give the same message.
  table.push_back({"playground.sh", "scripts/playground.sh", "usage: scripts/playground.sh [--build-only] [--port N]\n",
                   {{{"--port"}, "playground.sh: --port needs a number" + try_help("scripts/playground.sh")},
                    {{"--port", "x1"}, "playground.sh: --port needs a number" + try_help("scripts/playground.sh")},
                    {{"--bogus"}, "playground.sh: unknown option --bogus" + try_help("scripts/playground.sh")}}});
  for (std::string script : {"cpu8086_speed", "dosrun_speed", "engine_speed", "vasm_memory", "vasm_speed"}) {
    std::string path = "bench/tools/" + script + ".sh";
    // Here the usage line shows the bare file name, while the hint still gives the path.
    table.push_back({script + ".sh", path, "usage: " + script + ".sh [",
                     {{{"--bogus"}, script + ".sh: unknown option --bogus" + try_help(path)}}});
  }
  for (std::string bench : {"nim", "lz"}) {
    std::string path = "bench/" + bench + "/bench.sh";
    // Both rows carry the name bench.sh; only the path keeps their test names apart.
    table.push_back({"bench.sh", path, "usage: " + path,
                     {{{"-x"}, "bench.sh: unknown option -x" + try_help(path)}}});
  }
  table.push_back({"dosbox_run.sh", "scripts/dosbox_run.sh", "usage: scripts/dosbox_run.sh PROGRAM.COM DIR OUT\n",
                   {{{"P.COM"}, "dosbox_run.sh: needs PROGRAM.COM, DIR and OUT" + try_help("scripts/dosbox_run.sh")}}});
  return table;
}

// The program goes first as argv[0], and each word stays an argument of its own. SOURCE_ROOT is
// passed as the directory because the scripts' paths start from there.
ProcessRun run(const Command& command, const std::vector<std::string>& words) {
  std::vector<std::string> argv{command.program};
  argv.insert(argv.end(), words.begin(), words.end());
  return test_support::run_process_in(SOURCE_ROOT, argv);
}

class EveryCommand : public ::testing::TestWithParam<Command> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Command's namespace;
// without it a failure would show the struct as raw bytes.
void PrintTo(const Command& command, std::ostream* out) { *out << command.name; }

}  // namespace

TEST_P(EveryCommand, Help) {
  ProcessRun help = run(GetParam(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with(GetParam().first_usage_line)) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  ProcessRun short_help = run(GetParam(), {"-h"});
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.out, help.out);
}

TEST_P(EveryCommand, Version) {
  ProcessRun version = run(GetParam(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  // Exact, with the name and not the path: scripts/build.sh must answer "build.sh", a blank and
  // the version.
  EXPECT_EQ(version.out, GetParam().name + " " + PROJECT_VERSION + "\n");
}

TEST_P(EveryCommand, UsageError) {
  // All rows share one test and EXPECT carries on after a mismatch, so the expected message is
  // streamed to tell which row failed.
  for (const UsageError& error : GetParam().errors) {
    ProcessRun refused = run(GetParam(), error.words);
    EXPECT_EQ(refused.status, 125) << error.message;
    EXPECT_EQ(refused.out, "") << error.message;
    EXPECT_EQ(refused.err, error.message);
  }
}

// The empty first argument leaves out the instantiation prefix, giving names such as
// EveryCommand.Help/vasm.
INSTANTIATE_TEST_SUITE_P(, EveryCommand, ::testing::ValuesIn(commands()),
                         [](const auto& info) {
                           // A script by its path in the tree, a program by its name.
                           const Command& command = info.param;
                           // GoogleTest requires unique names: the two bench.sh rows become
                           // bench_nim_bench_sh and bench_lz_bench_sh.
                           std::string name = command.program.starts_with('/') ? command.name : command.program;
                           // GoogleTest accepts only letters, digits and underscores here, so a
                           // name with any other character than these three needs it added.
                           for (char& c : name) {
                             if (c == '-' || c == '.' || c == '/') c = '_';
                           }
                           return name;
                         });
