// No tool writes its output over its own input: the compiler given a source
// whose output name is the source itself (NAME.ASM, or a NAME.ASM linked to
// it), veldrin-build told to write the program over its source or its .ASM,
// and vasm and vasm2nasm told to write over the text they read (lzunpack's
// own case is with its tests). Each refuses with its own
// words and status, and every file is left as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "scratch_dir.h"
#include "text/cp866.h"
#include "text/messages.h"
#include "toolchain.h"

using test_support::ScratchDir;
using test_support::shell_quote;

namespace {

const std::string SOURCE = "begin\nend\n";
const std::string ASSEMBLY = "code    segment\r\n        org     100H\r\n@00001: ret\r\ncode    ends\r\n        end     @00001\r\n";

struct Refusal {
  const char* name;
  std::map<std::string, std::string> files;  // written before the call
  std::string command;                       // run by the shell in the scratch directory
  int status;
  std::string out;
  std::string err;
};

TEST(OwnInput, EveryToolRefusesToWriteOverIt) {
  const std::string veldrin = shell_quote(test_support::tools().veldrin);
  const std::string build = shell_quote(test_support::tools().veldrin_build);
  const std::string vasm = shell_quote(test_support::tools().vasm);
  const std::string vasm2nasm = shell_quote(test_support::tools().vasm2nasm);
  const std::string cannot_create = encode_cp866(message_text(Msg::CANNOT_CREATE));
  const Refusal cases[] = {
      {"a source named like its output", {{"prog.asm", SOURCE}}, veldrin + " prog.asm", 1, cannot_create, ""},
      {"an output name linked to the source", {{"prog.vld", SOURCE}}, "ln prog.vld PROG.ASM && " + veldrin + " prog",
       1, cannot_create, ""},
      {"an output name linked by a symbolic link", {{"prog.vld", SOURCE}},
       "ln -s prog.vld PROG.ASM && " + veldrin + " prog", 1, cannot_create, ""},
      {"a program named as its source", {{"h2.vld", SOURCE}}, build + " h2 -o h2.vld", 5, "",
       "veldrin-build: cannot write h2.vld: it is the source\n"},
      {"a program named as its .ASM in another case", {{"h2.vld", SOURCE}}, build + " h2 -o h2.asm", 5, "",
       "veldrin-build: cannot write h2.asm: it is the assembly text H2.ASM\n"},
      {"an assembler output that is its input", {{"P.ASM", ASSEMBLY}}, vasm + " P.ASM ./p.asm", 1, "",
       "vasm: cannot write ./p.asm: it is the input\n"},
      {"a translation that is its input", {{"P.ASM", ASSEMBLY}}, vasm2nasm + " P.ASM P.ASM", 1, "",
       "vasm2nasm: cannot write P.ASM: it is the input\n"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    for (const auto& [name, contents] : c.files) dir.write(name, contents);
    test_support::ProcessRun r = test_support::run_shell(dir.path(), c.command);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    for (const auto& [name, contents] : c.files) EXPECT_EQ(dir.read(name), contents) << name;
  }
}

}  // namespace
