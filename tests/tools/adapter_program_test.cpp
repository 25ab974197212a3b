// The adapter on whole programs: the directives of the compiler's head and
// tail, string constants with raw bytes, the entry label, refusals with
// their line number, and nasm's messages pointing at the source line.
#include <gtest/gtest.h>

#include <string>

#include "hex_text.h"
#include "scratch_dir.h"
#include "toolchain.h"
#include "vasm2nasm/translation.h"

using test_support::ProcessRun;
using test_support::ScratchDir;
using test_support::assemble_with_nasm;

namespace {

// What the compiler writes for a source of the two words begin and end.
const char* const EMPTY_PROGRAM =
    "        code    segment\r\n"
    "        assume  CS:code\r\n"
    "        org     100H\r\n"
    "@00001: mov     DX,CS\r\n"
    "        add     DX,4096\r\n"
    "        mov     DS,DX\r\n"
    "        add     DX,4096\r\n"
    "        mov     SS,DX\r\n"
    "        jmp     @00002\r\n"
    "        \r\n"
    "@00002: push    BP\r\n"
    "        mov     BP,SP\r\n"
    "        sub     SP,00000\r\n"
    "        mov     SP,BP\r\n"
    "        pop     BP\r\n"
    "        mov     AX,4C00H\r\n"
    "        int     21H\r\n"
    "        code    ends\r\n"
    "        end     @00001\r\n";

std::string program_with(const std::string& body) {
  return "        code    segment\r\n        assume  CS:code\r\n        org     100H\r\n" + body +
         "        code    ends\r\n        end     @00001\r\n";
}

}  // namespace

TEST(AdapterProgram, EmptyMainProgramLineForLine) {
  ProgramTranslation t = translate_program(EMPTY_PROGRAM, "PROG.ASM");
  ASSERT_FALSE(t.refused) << t.refused->reason;
  EXPECT_EQ(t.nasm,
            "bits 16\ncpu 8086\n%line 0+1 PROG.ASM\n"
            "\n\norg 0x100\n"
            "L00001: mov dx, cs\n"
            "        add dx, 4096\n"
            "        mov ds, dx\n"
            "        add dx, 4096\n"
            "        mov ss, dx\n"
            "        jmp L00002\n"
            "\n"
            "L00002: push bp\n"
            "        mov bp, sp\n"
            "        sub sp, 0\n"
            "        mov sp, bp\n"
            "        pop bp\n"
            "        mov ax, 19456\n"
            "        int 33\n"
            "\n\n");
}

TEST(AdapterProgram, EmptyMainProgramAssemblesToItsCode) {
  ProgramTranslation t = translate_program(EMPTY_PROGRAM, "PROG.ASM");
  ASSERT_FALSE(t.refused);
  ScratchDir dir;
  std::string binary;
  ProcessRun nasm = assemble_with_nasm(dir.path(), t.nasm, binary);
  ASSERT_EQ(nasm.status, 0) << nasm.err;
  // mov dx,cs; add dx,4096; mov ds,dx; add dx,4096; mov ss,dx; jmp (to the
  // next line); push bp; mov bp,sp; sub sp,0; mov sp,bp; pop bp;
  // mov ax,4C00h; int 21h
  EXPECT_EQ(hex_of(binary),
            "8C CA 81 C2 00 10 8E DA 81 C2 00 10 8E D2 EB 00 "
            "55 89 E5 83 EC 00 89 EC 5D B8 00 4C CD 21");
}

TEST(AdapterProgram, StringConstantsKeepEveryByte) {
  // CP866 letters, a quote of the other kind, a semicolon and a blank run:
  // none of them may be read as syntax, and the label addresses the first.
  std::string body =
      "@00001: mov     AX,offset @65535 + 3\r\n"
      "        int     20H\r\n"
      "@65535: db      \"\x8F\xE0\xA8\",0\r\n"
      "        db      \"it's; a  [test]\",0\r\n"
      "        db      \"\",0\r\n";
  ProgramTranslation t = translate_program(program_with(body), "S.ASM");
  ASSERT_FALSE(t.refused) << t.refused->reason;
  ScratchDir dir;
  std::string binary;
  ProcessRun nasm = assemble_with_nasm(dir.path(), t.nasm, binary);
  ASSERT_EQ(nasm.status, 0) << nasm.err;
  // mov ax,0x108 (the pool starts at 100h + 5, plus 3); int 20h; the bytes.
  EXPECT_EQ(binary, std::string("\xB8\x08\x01\xCD\x20"
                                "\x8F\xE0\xA8\x00"
                                "it's; a  [test]\x00"
                                "\x00",
                                5 + 4 + 16 + 1));
}

TEST(AdapterProgram, LinesWithoutCrOrCommentsAlike) {
  std::string body = "@00001: int     20H   ; the end\n";
  ProgramTranslation t = translate_program(
      "        code    segment\n        org     100H\n" + body + "        code    ends\n        end     @00001",
      "P.ASM");
  ASSERT_FALSE(t.refused) << t.refused->reason;
  EXPECT_NE(t.nasm.find("L00001: int 32\n"), std::string::npos) << t.nasm;
}

struct ProgramRefusal {
  const char* name;
  std::string program;
  int line;
  const char* text;
  const char* reason_part;
};

TEST(AdapterProgram, RefusalsNameTheLineAndItsText) {
  const ProgramRefusal cases[] = {
      {"size unknown", program_with("@00001: mov     AX,1\r\n        mov     DS:[5],3\r\n"), 5,
       "        mov     DS:[5],3", "operand size unknown"},
      {"code before org", "        code    segment\r\n        nop\r\n        org     100H\r\n", 2, "        nop",
       "before \"org 100H\""},
      {"other origin", "        code    segment\r\n        org     200H\r\n", 2, "        org     200H",
       "only \"org 100H\""},
      {"second org", program_with("@00001: nop\r\n        org     100H\r\n"), 5, "        org     100H",
       "a second \"org\""},
      {"entry not first", "        org     100H\r\n        nop\r\n@00001: nop\r\n        end     @00001\r\n", 4,
       "        end     @00001", "first instruction"},
      {"text after end", program_with("@00001: nop\r\n") + "        nop\r\n", 7, "        nop", "after \"end\""},
      {"no org", "        code    segment\r\n        code    ends\r\n", 2, "        code    ends", "no \"org 100H\""},
      {"two segments", program_with("@00001: nop\r\n        data    segment\r\n"), 5, "        data    segment",
       "only one segment"},
      {"label on a directive", "@00001: org     100H\r\n", 1, "@00001: org     100H", "cannot carry a label"},
  };
  for (const ProgramRefusal& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramTranslation t = translate_program(c.program, "P.ASM");
    ASSERT_TRUE(t.refused);
    EXPECT_EQ(t.refused->line, c.line);
    EXPECT_EQ(t.refused->text, c.text);
    EXPECT_NE(t.refused->reason.find(c.reason_part), std::string::npos) << t.refused->reason;
  }
}

TEST(AdapterProgram, EntryLabelAloneBeforeFirstOp) {
  ProgramTranslation t = translate_program(program_with("@00001:\r\n        int     20H\r\n"), "P.ASM");
  EXPECT_FALSE(t.refused) << t.refused->reason;
}

TEST(AdapterProgram, NasmMessagesNameTheSourceLine) {
  // Line 5 jumps to a label that does not exist: the adapter passes it on,
  // and nasm's message must point at line 5 of PROG.ASM.
  ProgramTranslation t = translate_program(program_with("@00001: nop\r\n        jmp     @00099\r\n"), "PROG.ASM");
  ASSERT_FALSE(t.refused);
  ScratchDir dir;
  std::string binary;
  ProcessRun nasm = assemble_with_nasm(dir.path(), t.nasm, binary);
  EXPECT_NE(nasm.status, 0);
  EXPECT_NE(nasm.err.find("PROG.ASM:5:"), std::string::npos) << nasm.err;
}

TEST(AdapterProgram, WritesOrRefusesWithStatus2) {
  ScratchDir dir;
  dir.write("GOOD.ASM", EMPTY_PROGRAM);
  dir.write("BAD.ASM", program_with("@00001: push    7\r\n"));
  ProcessRun good = test_support::translate(dir.path(), "GOOD.ASM", "good.nasm");
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(dir.read("good.nasm"), translate_program(EMPTY_PROGRAM, "GOOD.ASM").nasm);
  ProcessRun bad = test_support::translate(dir.path(), "BAD.ASM", "bad.nasm");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("BAD.ASM:4: cannot translate \"@00001: push    7\""), std::string::npos) << bad.err;
  EXPECT_FALSE(dir.exists("bad.nasm"));
}
