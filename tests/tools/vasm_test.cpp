// vasm's machine code: for each form class the encodings nasm chooses
// (operand direction, accumulator and sign-extended constant forms, byte or
// word displacements, segment prefixes), jump lengths settled over the whole
// program, label offsets, and what it refuses beyond the adapter's checks.
// The expected bytes are nasm's for the same lines.
#include <gtest/gtest.h>

#include <string>

#include "hex_text.h"
#include "scratch_dir.h"
#include "toolchain.h"
#include "common/com_limits.h"
#include "vasm/assembler.h"

using test_support::ProcessRun;
using test_support::ScratchDir;

namespace {

// One statement and its expected bytes. The line has no indentation or line end, which
// expect_encodings adds, and the code must be spaced and capitalised exactly as hex_of writes it,
// because the two are compared as text.
struct EncodingCase {
  const char* line;
  const char* code;  // machine code in hex
};

// Two-operand forms: moves (register, memory, plain address to and from the
// accumulator, constants, segment registers), arithmetic with registers,
// memory and constants, test and xchg.
const EncodingCase TWO_OPERAND_LINES[] = {
    {"mov AX,BX", "89 D8"},
    {"mov AL,DS:[7]", "3E A0 07 00"},
    {"mov DS:[7],AX", "3E A3 07 00"},
    {"mov AL,[65535]", "A0 FF FF"},
    {"mov BL,DS:[1]", "3E 8A 1E 01 00"},
    {"mov SS:[BP-2],AL", "36 88 46 FE"},
    {"mov AX,SS:[BP-200]", "36 8B 86 38 FF"},
    {"mov DX,SS:[BP-0]", "36 8B 56 00"},
    {"mov AX,[BX+SI]", "8B 00"},
    {"mov AX,SS:[BP][DI+127]", "36 8B 43 7F"},
    {"mov AX,[BX+SI+128]", "8B 80 80 00"},
    {"mov AX,[BX-128]", "8B 47 80"},
    {"mov AX,[BX+65535]", "8B 47 FF"},
    {"mov byte ptr DS:[5],3", "3E C6 06 05 00 03"},
    {"mov word ptr ES:[DI+2],1000", "26 C7 45 02 E8 03"},
    {"mov AL,-1", "B0 FF"},
    {"mov DI,65535", "BF FF FF"},
    {"mov DS,DX", "8E DA"},
    {"mov DX,CS", "8C CA"},
    {"mov ES,SS:[BP+4]", "36 8E 46 04"},
    {"mov CS:[BX],DS", "2E 8C 1F"},
    {"add DX,4096", "81 C2 00 10"},
    {"sub SP,65520", "83 EC F0"},
    {"add AX,1", "83 C0 01"},
    {"add AX,300", "05 2C 01"},
    {"add AL,1", "04 01"},
    {"cmp BL,200", "80 FB C8"},
    {"and AX,0FF80H", "83 E0 80"},
    {"cmp AX,128", "3D 80 00"},
    {"add word ptr SS:[BP-2],1", "36 83 46 FE 01"},
    {"or byte ptr [BX],-1", "80 0F FF"},
    {"add AX,BX", "01 D8"},
    {"add AX,SS:[BP+4]", "36 03 46 04"},
    {"sub SS:[BP+4],AX", "36 29 46 04"},
    {"adc AL,BL", "10 D8"},
    {"sbb DX,CX", "19 CA"},
    {"xor AH,AH", "30 E4"},
    {"test AL,80H", "A8 80"},
    {"test BX,5", "F7 C3 05 00"},
    {"test AL,BL", "84 D8"},
    {"test AL,[BX]", "84 07"},
    {"test [BX],AL", "84 07"},
    {"test byte ptr [BX],5", "F6 07 05"},
    {"xchg AX,BX", "93"},
    {"xchg BX,AX", "93"},
    {"xchg CX,DX", "87 CA"},
    {"xchg AL,BL", "86 C3"},
    {"xchg [BX],CX", "87 0F"},
};

// One operand, none, fixed registers: address loads, unary operations, stack,
// shifts, interrupts, returns, ports, string instructions and indirect jumps.
const EncodingCase OTHER_LINES[] = {
    {"lea SI,[BX+DI+2]", "8D 71 02"},
    {"les DI,SS:[BP+6]", "36 C4 7E 06"},
    {"lds DX,SS:[BP+4]", "36 C5 56 04"},
    {"lea BX,[BP]", "8D 5E 00"},
    {"inc AX", "40"},
    {"dec DI", "4F"},
    {"inc AL", "FE C0"},
    {"inc word ptr SS:[BP-2]", "36 FF 46 FE"},
    {"not AX", "F7 D0"},
    {"neg byte ptr [BX]", "F6 1F"},
    {"mul BL", "F6 E3"},
    {"imul CX", "F7 E9"},
    {"div BX", "F7 F3"},
    {"idiv word ptr [SI]", "F7 3C"},
    {"push BP", "55"},
    {"push ES", "06"},
    {"push CS", "0E"},
    {"pop DS", "1F"},
    {"push SS:[BP+4]", "36 FF 76 04"},
    {"pop word ptr [BX]", "8F 07"},
    {"shl SI,1", "D1 E6"},
    {"shr AX,CL", "D3 E8"},
    {"rcl byte ptr [SI],1", "D0 14"},
    {"sar DX,1", "D1 FA"},
    {"sal AX,1", "D1 E0"},
    {"rol BL,CL", "D2 C3"},
    {"int 21H", "CD 21"},
    {"int 3", "CD 03"},
    {"ret", "C3"},
    {"retn 6", "C2 06 00"},
    {"retn 0", "C2 00 00"},
    {"retf", "CB"},
    {"retf 4", "CA 04 00"},
    {"in AL,DX", "EC"},
    {"in AX,60H", "E5 60"},
    {"out 60H,AL", "E6 60"},
    {"out DX,AX", "EF"},
    {"rep movsb", "F3 A4"},
    {"repne scasb", "F2 AE"},
    {"repe cmpsw", "F3 A7"},
    {"xlat", "D7"},
    {"aam", "D4 0A"},
    {"cbw", "98"},
    {"jmp BX", "FF E3"},
    {"jmp word ptr SS:[BP+2]", "36 FF 66 02"},
    {"call word ptr DS:[6]", "3E FF 16 06 00"},
    {"call SI", "FF D6"},
};

std::string program_of(const std::string& body) { return "        org     100H\r\n" + body + "        end\r\n"; }

// `count` zero bytes on one db line.
std::string padding(int count) {
  // The first zero is already in this text, so the loop adds count - 1 more and count must be at
  // least 1. The eight leading blanks are as wide as "@00002: ", and callers cut them off with
  // substr(8) to put a label there.
  std::string line = "        db      0";
  for (int i = 1; i < count; ++i) line += ",0";
  return line + "\r\n";
}

// Assembles the body as a whole program and returns its bytes. A refusal is recorded with
// ADD_FAILURE, because googletest's fatal assertions cannot be used in a function that returns a
// value; the caller then goes on with an empty image.
std::string image_of(const std::string& body) {
  Assembly assembly = assemble_program(program_of(body));
  if (assembly.refused) {
    ADD_FAILURE() << "refused line " << assembly.refused->line << ": " << assembly.refused->reason;
    return "";
  }
  return assembly.image;
}

// Each line is assembled as a program of its own, so neither labels nor offsets carry over from
// one case to the next. A mismatch does not stop the loop, and the trace names the line it belongs
// to.
void expect_encodings(const EncodingCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(hex_of(image_of(std::string("        ") + cases[i].line + "\r\n")), cases[i].code);
  }
}

}  // namespace

TEST(VasmEncodings, TwoOperandForms) { expect_encodings(TWO_OPERAND_LINES, std::size(TWO_OPERAND_LINES)); }

TEST(VasmEncodings, OtherForms) { expect_encodings(OTHER_LINES, std::size(OTHER_LINES)); }

// A short jump holds a signed byte counted from the end of the jump, so it reaches from -128 to
// 127. A conditional jump has only the short form here; beyond its reach it becomes the opposite
// condition skipping a three-byte near jmp.
TEST(VasmJumps, ShortExactlyWhileTheTargetIsInReach) {
  struct JumpCase {
    const char* name;
    std::string body;
    const char* head;  // the image's first bytes
  };
  // In "next line" the jnc jumps to itself, two bytes back from its own end, hence FE. In the last
  // case the call skips the three-byte jmp, hence 03 00, and the jmp keeps its near form although
  // its distance of 0 would fit a short one.
  const JumpCase cases[] = {
      {"forward 127", "        jz      @00002\r\n" + padding(127) + "@00002: nop\r\n", "74 7F"},
      {"forward 128: the opposite condition over a near jmp",
       "        jz      @00002\r\n" + padding(128) + "@00002: nop\r\n", "75 03 E9 80 00"},
      {"jmp forward 128", "        jmp     @00002\r\n" + padding(128) + "@00002: nop\r\n", "E9 80 00"},
      {"next line", "        jmp     @00002\r\n@00002: jnc     @00002\r\n", "EB 00 73 FE"},
      {"near and call stay near",
       "        call    near ptr @00002\r\n        jmp     near ptr @00002\r\n@00002: nop\r\n", "E8 03 00 E9 00 00"},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the start is compared, so the zeros of the padding need not be spelled out in the
    // table.
    std::string image = hex_of(image_of(c.body));
    EXPECT_EQ(image.substr(0, std::string(c.head).size()), c.head);
  }
  // Going back over 126 bytes is -128, still short; over 127 it is near.
  auto back_over = [](int count) {
    // Every byte before the last takes three characters in hex, two digits and a blank, so count *
    // 3 skips the padding and leaves the jump alone.
    return hex_of(image_of("@00002: " + padding(count).substr(8) + "        jmp     @00002\r\n")).substr(count * 3);
  };
  EXPECT_EQ(back_over(126), "EB 80");
  // The near jmp is itself three bytes long, so the distance is 127 + 3 = 130 back, and -130 is
  // FF7Eh, stored low byte first.
  EXPECT_EQ(back_over(127), "E9 7E FF");
}

TEST(VasmJumps, LengthsSettleTogether) {
  // The jz reaches @00002 over a short jmp (127 bytes), but the jmp must be
  // near to reach @00003, and then the jz is 128 bytes away.
  std::string image = image_of("        jz      @00002\r\n        jmp     @00003\r\n" + padding(125) +
                               "@00002: nop\r\n" + padding(200) + "@00003: nop\r\n");
  // From the end of the five-byte jz to @00002 it is 3 + 125 = 128 bytes, or 80h; from the end of
  // the jmp to @00003 it is 125 + 1 + 200 = 326, or 146h.
  EXPECT_EQ(hex_of(image.substr(0, 8)), "75 03 E9 80 00 E9 46 01");
  EXPECT_EQ(image.size(), 5u + 3 + 125 + 1 + 200 + 1);
}

TEST(VasmLabels, OffsetsInConstantsAndData) {
  // @00002 stands at 10Ah; a label offset is always a word constant, even
  // where its value would fit in a signed byte.
  std::string image = image_of(
      "@00001: jmp     short @00002\r\n"
      "        dw      @00001,-1\r\n"
      "        db      'It''s'\r\n"
      "@00002: mov     AX,offset @00002 + 3\r\n"
      "        add     AX,offset @00001 - 256\r\n"
      "        cmp     BX,offset @00002 - 65535\r\n");
  // The jmp, two words and four characters (the doubled quote gives one 27) fill 100h to 109h. The
  // mov then loads 10Ah + 3 = 10Dh, the add gets 100h - 256 = 0 and still takes a word, and 10Ah -
  // 65535 wraps around 16 bits to 10Bh.
  EXPECT_EQ(hex_of(image), "EB 08 00 01 FF FF 49 74 27 73 B8 0D 01 05 00 00 81 FB 0B 01");
}

TEST(VasmLines, EveryLineHasItsAddressAndLength) {
  // A blank line, the origin and a label alone stand where the next byte
  // goes; a jump made near counts its settled length.
  Assembly assembly = assemble_program(program_of("\r\n"
                                                  "@00001: jz      @00002\r\n" +
                                                  padding(128) +
                                                  "@00002:\r\n"
                                                  "        db      1,2,3\r\n"));
  ASSERT_FALSE(assembly.refused);
  using Place = std::pair<uint32_t, uint32_t>;
  std::vector<Place> places;
  for (const Assembly::LinePlace& line : assembly.lines) places.emplace_back(line.address, line.length);
  const std::vector<Place> expected = {{0x100, 0}, {0x100, 0},   {0x100, 5}, {0x105, 128},
                                       {0x185, 0}, {0x185, 3}, {0x188, 0}};
  EXPECT_EQ(places, expected);
  EXPECT_EQ(0x100 + assembly.image.size(), 0x188u);
}

// A .COM holds 65,278 bytes: a program of that size assembles, one byte
// more is refused at the line that passes it, and the lines after it are
// never read.
TEST(VasmRefusals, TheSizeOfACom) {
  EXPECT_EQ(image_of(padding(65278)).size(), 65278u);
  int lines_read = 0;
  const std::string source = program_of(padding(65277) + "        nop\r\n        nop\r\n" + padding(100000));
  NextLine lines = lines_of(source);
  Assembly assembly = assemble_program_lines([&](std::string& line) { return lines(line) && ++lines_read > 0; });
  ASSERT_TRUE(assembly.refused);
  EXPECT_EQ(assembly.refused->line, 4);
  EXPECT_EQ(assembly.refused->text, "        nop");
  EXPECT_EQ(assembly.refused->reason, com_size_refusal());
  EXPECT_EQ(lines_read, 4);
}

TEST(VasmRefusals, WhatNasmWouldNotAssemble) {
  struct RefusalCase {
    const char* name;
    std::string body;
    int line;
    const char* text;
    const char* reason_part;
  };
  const RefusalCase cases[] = {
      {"undefined label", "        nop\r\n        jmp     @00009\r\n", 3, "        jmp     @00009",
       "\"@00009\" is not defined"},
      {"undefined label in data", "        dw      done\r\n", 2, "        dw      done", "\"DONE\" is not defined"},
      {"label defined again elsewhere", "done:   nop\r\nDone:   nop\r\n", 3, "Done:   nop", "defined again elsewhere"},
      {"short jmp out of reach", "        jmp     short @00002\r\n" + padding(128) + "@00002: nop\r\n", 2,
       "        jmp     short @00002", "out of range"},
      {"loop out of reach", "@00002: " + padding(127).substr(8) + "        loop    @00002\r\n", 3,
       "        loop    @00002", "out of range"},
      {"a program larger than a .COM", "        call    near ptr @00002\r\n" + padding(65275) + "@00002: nop\r\n", 4,
       "@00002: nop", "larger than a .COM program can be (at most 65278 bytes)"},
      {"loop written short", "@00002: loop    short @00002\r\n", 2, "@00002: loop    short @00002", "always short"},
      {"the adapter's refusals", "        nop\r\n        push    5\r\n", 3, "        push    5",
       "cannot push a constant"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Assembly assembly = assemble_program(program_of(c.body));
    ASSERT_TRUE(assembly.refused);
    EXPECT_EQ(assembly.refused->line, c.line);
    EXPECT_EQ(assembly.refused->text, c.text);
    EXPECT_NE(assembly.refused->reason.find(c.reason_part), std::string::npos) << assembly.refused->reason;
    EXPECT_TRUE(assembly.image.empty());
  }
}

// A label may be defined twice if both definitions have the same offset. The db line between them
// adds no bytes, so both stand at 100h, and the jmp to itself is all there is in the image.
TEST(VasmLabels, DefinedAgainInThePlaceItStands) {
  EXPECT_EQ(hex_of(image_of("done:\r\n        db      \"\"\r\ndone:   jmp     done\r\n")), "EB FE");
}

TEST(VasmCommand, WritesTheImageOrRefusesWithItsStatus) {
  ScratchDir dir;
  dir.write("GOOD.ASM", program_of("@00001: int     20H\r\n"));
  dir.write("BAD.ASM", program_of("        jmp     @00007\r\n"));
  std::string vasm = test_support::tools().build_root + "/tools/vasm";
  ProcessRun good = test_support::run_process_in(dir.path(), {vasm, "GOOD.ASM", "good.com"});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(dir.read("good.com"), "\xCD\x20");
  ProcessRun bad = test_support::run_process_in(dir.path(), {vasm, "BAD.ASM", "bad.com"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("BAD.ASM:2: cannot assemble \"        jmp     @00007\": label \"@00007\" is not defined"),
            std::string::npos)
      << bad.err;
  EXPECT_FALSE(dir.exists("bad.com"));
  ProcessRun missing = test_support::run_process_in(dir.path(), {vasm, "NONE.ASM", "none.com"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "vasm: cannot read NONE.ASM: No such file or directory\n");
}
