// The DOS emulator on small programs, written here as nasm source and
// assembled at test time. Most of them print what each DOS call gave back
// with `report`: the carry flag as 0 or 1, then AX in hex.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dos_test_program.h"
#include "process.h"
#include "scratch_dir.h"
#include "toolchain.h"

using dos_test::PRELUDE;
using test_support::ProcessRun;
using test_support::ScratchDir;
using test_support::assemble_with_nasm;
using test_support::run_shell;
using test_support::shell_quote;
using test_support::tools;

namespace {

// Each test gets its own fixture object and so its own scratch directory. A test calls run() with
// the body of a program and compares what the shell handed back: output, error text and exit
// status.
class DosrunTest : public ::testing::Test {
 protected:
  // Assembles PRELUDE + body into PROG.COM and runs it in the test's
  // directory.
  ProcessRun run(const std::string& body, const std::string& options = "", const std::string& arguments = "",
                    const std::string& input = "") {
    // A failed assembly is recorded with EXPECT, since gtest's ASSERT macros cannot be used in a
    // function that returns a value. The run then goes on with whatever is in binary, so read the
    // nasm failure first when several checks fail together.
    std::string binary;
    ProcessRun nasm = assemble_with_nasm(dir_.path(), PRELUDE + body, binary);
    EXPECT_EQ(nasm.status, 0) << nasm.err;
    dir_.write("PROG.COM", binary);
    // Options go before the program name, where dosrun reads them; arguments go after it and
    // become the program's command tail. Only the path of dosrun is quoted, so the shell still
    // splits and interprets the rest. Tests rely on this to pass redirections such as 2>&1 as
    // arguments.
    return run_shell(dir_.path(), shell_quote(tools().dosrun) + " " + options + " PROG.COM " + arguments, input);
  }

  // Shared by all runs within one test: each run() overwrites PROG.COM, while data files written
  // before or during a run stay there for later checks.
  ScratchDir dir_;
};

}  // namespace

TEST_F(DosrunTest, WritesCharactersAndEndsWithTheExitCode) {
  ProcessRun r = run(R"(
        mov dl, 'O'
        dos 2
        mov dl, 'K'
        dos 2
        mov ah, 0       ; AL is the character written
        call hex4
        exit 7
)");
  // 4Bh is 'K', the last character written. The program clears AH first because hex4 prints all of
  // AX, and AH would otherwise show up in the upper two digits.
  EXPECT_EQ(r.out, "OK004B");
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.err, "");
}

TEST_F(DosrunTest, WritesStringsUpToTheDollar) {
  ProcessRun r = run(R"(
        mov dx, text
        dos 9
        mov ah, 0
        call hex4
        exit 0
text:   db 'Hello, world', 13, 10, '$', 'not this'
)");
  // The text ends before the dollar sign, which is not written itself. The trailing 0024 is AL
  // after the call: 24h, the code of '$'.
  EXPECT_EQ(r.out, "Hello, world\r\n0024");
  EXPECT_EQ(r.status, 0);
}

TEST_F(DosrunTest, ReportsVersionFive) {
  ProcessRun r = run(R"(
        dos 0x30
        call hex4
        mov ax, bx
        call hex4
        mov ax, cx
        call hex4
        exit 0
)");
  // Three words without separators: AX = 0005 (major version 5 in AL, minor 0 in AH), BX = FF00
  // and CX = 0000.
  EXPECT_EQ(r.out, "0005FF000000");
}

TEST_F(DosrunTest, Interrupt20hEndsWithStatus0) {
  ProcessRun r = run(R"(
        mov dl, 'a'
        dos 2
        int 0x20
        mov dl, 'b'
        dos 2
        exit 9
)");
  // Neither the 'b' nor status 9 may appear, as both come after the int 20h.
  EXPECT_EQ(r.out, "a");
  EXPECT_EQ(r.status, 0);
}

TEST_F(DosrunTest, NearReturnReachesTheEndAtOffset0) {
  // The loader leaves SP at FFFEh with a 0 word there, so "ret" goes to
  // PSP:0, which holds int 20h.
  ProcessRun r = run(R"(
        mov ax, sp
        call hex4
        mov bx, sp
        mov ax, [bx]
        call hex4
        mov ax, [0]
        call hex4
        ret
)");
  // SP is FFFE and the word there is 0000. The word at offset 0 reads 20CD because the bytes of
  // int 20h, CD 20, are loaded low byte first.
  EXPECT_EQ(r.out, "FFFE000020CD");
  EXPECT_EQ(r.status, 0);
}

TEST_F(DosrunTest, CommandTailHoldsTheArguments) {
  // The byte at 80h is the length of the tail and its text starts at 81h. The jcxz stands before
  // the first lodsb so that an empty tail prints nothing. Either way SI ends just past the text,
  // where the last lodsb picks up the closing carriage return.
  const char* program = R"(
        mov al, [0x80]
        mov ah, 0
        call hex4
        mov cl, [0x80]
        mov ch, 0
        mov si, 0x81
.next:  jcxz .done
        lodsb
        mov dl, al
        dos 2
        dec cx
        jmp .next
.done:  lodsb           ; the byte after the tail
        mov ah, 0
        call hex4
        exit 0
)";
  // The length is 8, not 7, because the tail includes the space in front of the first argument.
  EXPECT_EQ(run(program, "", "one two").out, "0008 one two000D");
  EXPECT_EQ(run(program).out, "0000000D");
  // With that leading space, 126 characters make a tail of 127. The area from 80h to FFh has 128
  // bytes, and the length byte and the carriage return take two of them, which leaves 126.
  ProcessRun too_long = run(program, "", std::string(126, 'x'));
  EXPECT_EQ(too_long.status, 125);
  EXPECT_NE(too_long.err.find("longer than 126"), std::string::npos) << too_long.err;
}

TEST_F(DosrunTest, FileCreateWriteSeekReadRoundTrip) {
  // The program depends on report preserving AX and BX: the handle is copied from AX after a
  // report and then used from BX across many more. Seeks take a signed 32-bit offset in CX:DX, so
  // FFFF:FFFE is -2. Close is called with all of AX loaded, which makes the AX reported afterwards
  // a known value.
  ProcessRun r = run(R"(
        mov dx, name
        xor cx, cx
        dos 0x3C                ; create: handle 5
        call report
        mov bx, ax
        mov dx, text
        mov cx, 5
        dos 0x40                ; write 5 bytes
        call report
        mov ax, 0x4200          ; to the start
        xor cx, cx
        xor dx, dx
        int 0x21
        call report
        mov dx, buffer
        mov cx, 16
        dos 0x3F                ; read: 5 bytes
        call report
        push bx
        mov bx, 1
        mov cx, ax
        dos 0x40                ; echo them
        pop bx
        mov dx, buffer
        mov cx, 16
        dos 0x3F                ; at the end: 0 bytes
        call report
        mov ax, 0x4202          ; to the end: 5
        xor cx, cx
        xor dx, dx
        int 0x21
        call report
        mov ax, 0x4201          ; back 2 from there: 3
        mov cx, 0xFFFF
        mov dx, 0xFFFE
        int 0x21
        call report
        mov ax, 0x4200          ; to 10002h: DX:AX = 0001:0002
        mov cx, 1
        mov dx, 2
        int 0x21
        call report
        mov ax, dx
        call hex4
        mov ax, 0x3E00
        int 0x21                ; close
        call report
        mov ax, 0x3E00
        int 0x21                ; close again: invalid handle
        call report
        exit 0
name:   db 'DATA.BIN', 0
text:   db 'hello'
buffer: times 16 db 0
)");
  // The read asks for 16 bytes and gets the 5 there are; "hello" is the echo. After the seek to
  // 10002h, "0 0002 " shows the low word, and the next four digits, 0001, are DX from hex4, which
  // adds no space. So "00010 3E00 " is 0001 followed by the report of the first close, with AX
  // unchanged.
  EXPECT_EQ(r.out, "0 0005 0 0005 0 0000 0 0005 hello0 0000 0 0005 0 0003 0 0002 00010 3E00 1 0006 ");
  EXPECT_EQ(r.status, 0) << r.err;
  // Seeking to 10002h without writing there must not lengthen the file.
  EXPECT_EQ(dir_.read("DATA.BIN"), "hello");
}

TEST_F(DosrunTest, OpenModesAndCaseInsensitiveNames) {
  dir_.write("mixed.txt", "abc");
  // The first handle stays open while the file is opened again, so the second open gets 6. Each
  // handle is tried in the direction its mode forbids, and error 5 must come back both times.
  ProcessRun r = run(R"(
        mov dx, name
        mov ax, 0x3D00          ; read only: handle 5
        int 0x21
        call report
        mov bx, ax
        mov dx, buffer
        mov cx, 10
        dos 0x3F                ; 3 bytes
        call report
        mov cx, 1
        dos 0x40                ; writing is denied
        call report
        mov dx, name
        mov ax, 0x3D01          ; write only: handle 6
        int 0x21
        call report
        mov bx, ax
        mov dx, buffer
        mov cx, 1
        dos 0x3F                ; reading is denied
        call report
        mov dx, zed
        mov cx, 1
        dos 0x40                ; "Z" over the "a"
        call report
        mov dx, name
        mov ax, 0x3D03          ; no such access mode
        int 0x21
        call report
        exit 0
name:   db 'MIXED.TXT', 0
zed:    db 'Z'
buffer: times 10 db 0
)");
  EXPECT_EQ(r.out, "0 0005 0 0003 1 0005 0 0006 1 0005 0 0001 1 000C ");
  // The refused read did not move the position of handle 6, so "Z" lands on the first byte. The
  // rest survives because opening for writing does not truncate, and the file keeps its lower-case
  // name.
  EXPECT_EQ(dir_.read("mixed.txt"), "Zbc");
}

TEST_F(DosrunTest, MissingFilesAndDirectories) {
  std::filesystem::create_directory(dir_.file("sub"));
  dir_.write("sub/inner.txt", "x");
  // SI walks a list of zero-terminated names that ends with an empty one. The .skip loop moves SI
  // past the current name, so the DOS call and report must both leave SI alone.
  ProcessRun r = run(R"(
        mov si, names
.next:  cmp byte [si], 0
        je .done
        mov dx, si
        mov ax, 0x3D00
        int 0x21
        call report
.skip:  lodsb
        cmp al, 0
        jne .skip
        jmp .next
.done:  mov dx, missing_dir
        xor cx, cx
        dos 0x3C                ; create in a missing directory
        call report
        exit 0
names:  db 'NOPE.TXT', 0        ; file not found
        db 'NODIR\X.TXT', 0     ; path not found
        db 'SUB', 0             ; a directory: access denied
        db 'Sub\INNER.TXT', 0   ; found, case-insensitively
        db 0
missing_dir: db 'NODIR\NEW.TXT', 0
)");
  // The fourth name gets handle 5, the first one free, which shows that the three failed opens
  // before it used up no handle.
  EXPECT_EQ(r.out, "1 0002 1 0003 1 0005 0 0005 1 0003 ");
  EXPECT_FALSE(dir_.exists("NODIR"));
}

TEST_F(DosrunTest, BadHandlesAndWrongDirections) {
  // CX and DX are set once and reused by the later transfers, so the count stays at 1. It has to
  // be nonzero for the writes, because writing 0 bytes means truncating the file.
  ProcessRun r = run(R"(
        mov bx, 99
        mov cx, 1
        mov dx, buffer
        dos 0x3F                ; read from a handle beyond the table
        call report
        mov bx, 7
        dos 0x40                ; write to a handle never opened
        call report
        mov bx, 19
        dos 0x3E                ; close it
        call report
        mov bx, 3
        mov ax, 0x4200          ; seek on handle 3, never open
        xor cx, cx
        xor dx, dx
        int 0x21
        call report
        mov bx, 1
        mov ax, 0x4203          ; seek with no such origin
        int 0x21
        call report
        mov bx, 1
        mov cx, 1
        dos 0x3F                ; standard output cannot be read
        call report
        mov bx, 0
        dos 0x40                ; standard input cannot be written
        call report
        exit 0
buffer: db 0
)");
  // Four times error 6 for handles that are not open, then error 1 for the unknown seek origin on
  // a valid handle, then error 5 for the two streams used in the wrong direction.
  EXPECT_EQ(r.out, "1 0006 1 0006 1 0006 1 0006 1 0001 1 0005 1 0005 ");
}

TEST_F(DosrunTest, TooManyOpenFiles) {
  dir_.write("F.TXT", "");
  // The loop count lives in CX and is saved around the calls. No handle is closed, so each pass
  // takes another one.
  ProcessRun r = run(R"(
        mov cx, 16
.again: push cx
        mov dx, name
        mov ax, 0x3D00
        int 0x21
        call report
        pop cx
        loop .again
        exit 0
name:   db 'F.TXT', 0
)");
  std::string expected;
  // The handle table has 20 entries, 0 to 19, and files start at 5. That gives 15 successful
  // opens; the 16th fails with error 4.
  for (int handle = 5; handle <= 19; ++handle) {
    char text[16];
    std::snprintf(text, sizeof text, "0 %04X ", handle);
    expected += text;
  }
  EXPECT_EQ(r.out, expected + "1 0004 ");
}

TEST_F(DosrunTest, StandardStreams) {
  // The read asks for 10 bytes but the input has only 3, so AX returns 3 and serves as the count
  // for the echo.
  ProcessRun r = run(R"(
        xor bx, bx
        mov cx, 10
        mov dx, buffer
        dos 0x3F                ; read standard input
        call report
        mov cx, ax
        mov bx, 1
        dos 0x40
        mov bx, 2
        mov cx, 3
        mov dx, err
        dos 0x40                ; to standard error
        call report
        exit 0
err:    db 'err'
buffer: times 10 db 0
)",
                        "", "", "xyz");
  // The echo itself is not reported, so "xyz" stands directly before the report of the write to
  // standard error.
  EXPECT_EQ(r.out, "0 0003 xyz0 0003 ");
  EXPECT_EQ(r.err, "err");
}

// Standard output in a pipe is gathered in a buffer: what the program wrote
// keeps its order against standard error and reaches the pipe however the
// run ends.
TEST_F(DosrunTest, BufferedOutputInOrderAtEveryEnd) {
  const std::string write_a = "mov dl, 'A'\n dos 2\n";
  // The options come before the program name and the arguments after it, where the shell takes
  // them as redirections.
  struct Case {
    const char* name;
    std::string body;
    const char* options;
    const char* arguments;
    int status;
    const char* out;
  };
  // In the first case both streams share one pipe, so the first 'A' must leave the buffer before
  // the 'e' is written; otherwise the result would be "eAA" or the like. The other cases end the
  // run from outside the program's own exit: an unsupported instruction gives 3, either limit
  // gives 124.
  const Case cases[] = {
      {"between writes to standard error", write_a + "mov bx, 2\n mov cx, 1\n mov dx, e\n dos 0x40\n" + write_a +
                                               "exit 0\ne: db 'e'\n",
       "", "2>&1", 0, "AeA"},
      {"before a stop", write_a + "hlt\n", "", "2>/dev/null", 3, "A"},
      {"before the time limit", write_a + "forever: jmp forever\n", "--time-limit 0.2", "2>/dev/null", 124, "A"},
      {"before the instruction limit", write_a + "forever: jmp forever\n", "--limit 100000", "2>/dev/null", 124, "A"},
  };
  for (const Case& c : cases) {
    ProcessRun r = run(c.body, c.options, c.arguments);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
  }
}

TEST_F(DosrunTest, OutputBytesPassUnchanged) {
  // AL counts from 0 and the loop ends when inc wraps it from 255 back to 0, after 256 bytes. The
  // buffer label reserves nothing: the bytes go into memory behind the image. stosb writes through
  // ES, which must equal DS at the start for the DOS call to find them.
  ProcessRun r = run(R"(
        mov di, buffer
        xor al, al
.fill:  stosb
        inc al
        jnz .fill
        mov bx, 1
        mov cx, 256
        mov dx, buffer
        dos 0x40
        call report
        exit 0
buffer:
)");
  // Built byte by byte because it contains a zero, which would end a C string. Line ends and
  // control characters must come through without translation; the count 256 is reported as 0100.
  std::string expected;
  for (int b = 0; b < 256; ++b) expected += static_cast<char>(b);
  EXPECT_EQ(r.out, expected + "0 0100 ");
}

TEST_F(DosrunTest, DataAndStackSegmentsOfAGeneratedProgram) {
  // The generated program puts DS 4096 and SS 8192 paragraphs above CS and
  // keeps the SP the loader gave.
  ProcessRun r = run(R"(
        mov dx, cs
        add dx, 4096
        mov ds, dx
        add dx, 4096
        mov ss, dx
        mov word [ds:0xFFFE], 0x1234
        push word [ds:0xFFFE]
        pop ax
        call hex4
        mov ax, sp
        call hex4
        mov ax, ss
        mov es, ax
        mov di, 0x100
        mov word [es:di], 0xBEEF
        mov ax, [ss:0x100]
        call hex4
        mov ax, cs
        add ax, 4096
        mov es, ax
        mov ax, [es:0xFFFE]     ; the data segment seen from ES
        call hex4
        exit 0
)");
  // 1234 goes from the data segment through the new stack, and SP is back at FFFE after the pop.
  // BEEF is written through ES and read through SS; the last 1234 is read through ES from the data
  // segment. The loader's 0 word stays behind in the old stack segment, so this program ends with
  // exit and not with ret.
  EXPECT_EQ(r.out, "1234FFFEBEEF1234");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(DosrunTest, UnsupportedCallsAndOpsStopWith3) {
  // Every case runs setup first and then stops at instruction. The setup must leave the registers
  // the instruction needs, because only a jump and padding lie between them.
  struct Case {
    std::string setup;
    std::string instruction;  // placed at 0800:0300
    std::string message;      // before " at 0800:0300"
  };
  // Leaves the new handle in BX and CX at 0. The truncation case depends on that zero, since it
  // sets only AH before its write.
  const std::string create_file = "mov dx, name\nxor cx, cx\ndos 0x3C\nmov bx, ax\n";
  // Prefixes are left out of the name of the instruction, but the address in the message is that
  // of the first prefix byte. The seek case uses FFFF:FFFF, an offset of -1 from the start of the
  // file.
  const Case cases[] = {
      {"mov ah, 0x99", "int 0x21", "unsupported int 21h function 99h"},
      {"", "int 0x10", "unsupported interrupt 10h"},
      {"mov bl, 0", "div bl", "interrupt 00h (divide error)"},
      {"", "int3", "interrupt 03h (breakpoint)"},
      {"", "hlt", "HLT"},
      {"", "in al, dx", "port I/O is not supported: in al, dx"},
      {"", "es out 0x60, ax", "port I/O is not supported: out 60h, ax"},
      // F1h is a prefix to the 8086 as F0h is; the instruction is the one after.
      {"", "db 0xF1\nin al, 0x60", "port I/O is not supported: in al, 60h"},
      {"", "db 0xF1, 0xF2, 0x26\nout dx, al", "port I/O is not supported: out dx, al"},
      {create_file + "mov ah, 0x40", "int 0x21", "int 21h function 40h: writing 0 bytes (truncating a file) is not supported"},
      {create_file + "mov ax, 0x4200\nmov cx, 0xFFFF\nmov dx, cx", "int 0x21",
       "int 21h function 42h: the position lies before the start of the file or beyond 2 GB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    // The padding fills the image to 200h bytes; loaded at offset 100h, that puts the label here
    // at 300h whatever the length of the setup. PRELUDE, the setup and the jump must together fit
    // in those 200h bytes.
    ProcessRun r = run("mov dl, 'a'\ndos 2\n" + c.setup + "\njmp here\ntimes 0x200 - ($ - $$) nop\nhere: " +
                          c.instruction + "\nexit 0\nname: db 'E', 0\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "a");  // output written before the stop still arrives
    EXPECT_EQ(r.err, "dosrun: " + c.message + " at 0800:0300\n");
  }
}

TEST_F(DosrunTest, BadProgramsEndWithAMessage) {
  struct Case {
    const char* what;
    const char* body;
    int status;
    const char* message;
  };
  // FFFF:000F is address FFFFFh, the last byte of the first megabyte, and 9FFF:000F is 9FFFFh, the
  // last below 640 KB. The planted B8h takes two operand bytes, so the next instruction is at
  // offset 0012h in both. The recursing case moves SS 2000h paragraphs up so that its return
  // addresses do not overwrite the code. An interrupt pushes three words, so with SP at 4 the
  // third one wraps.
  const Case cases[] = {
      // mov ax, imm16 at the last byte of the 1 MB takes its operand from
      // 0000:0000 and goes on into the vector table.
      {"a truncated instruction at the end of memory",
       "mov ax, 0xFFFF\nmov es, ax\nmov byte [es:0x000F], 0xB8\njmp 0xFFFF:0x000F\n", 3,
       "the program ran into the interrupt vector table, which holds no code, at FFFF:0012"},
      {"a truncated instruction at the end of the program's memory",
       "mov ax, 0x9FFF\nmov es, ax\nmov byte [es:0x000F], 0xB8\njmp 0x9FFF:0x000F\n", 3,
       "the program ran into the memory above 640 KB, which holds no code, at 9FFF:0012"},
      {"a call to the CP/M entry of the PSP", "call 0x0005\n", 3,
       "the program ran into the program segment prefix, which holds no code, at 0800:0005"},
      {"a jump into the environment", "push word [0x2C]\nxor ax, ax\npush ax\nretf\n", 3,
       "the program ran into the environment, which holds no code, at 07F0:0004"},
      {"a jump into DOS's memory", "jmp 0x0040:0x0000\n", 3,
       "the program ran into DOS's memory, which holds no code, at 0040:0000"},
      // The 8086 would wrap SP inside its segment; dosrun stops at the push
      // (after 32,767 calls here, well within the limit).
      {"a stack that wraps",
       "mov ax, cs\nadd ax, 0x2000\nmov ss, ax\njmp recurse\ntimes 0x200 - ($ - $$) nop\nrecurse: call recurse\n", 3,
       "the stack wrapped around its segment (SS = 2800h): call at 0800:0300\n"},
      {"an interrupt entry that would wrap the stack",
       "xor ax, ax\nmov es, ax\nmov word [es:0x60*4], 0\nmov [es:0x60*4+2], cs\nmov sp, 4\njmp here\n"
       "times 0x200 - ($ - $$) nop\nhere: int 0x60\n", 3,
       "the stack wrapped around its segment (SS = 0800h): int 60h at 0800:0300\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The limit ends the run with 124 if a stop is missed and the program keeps going, so the
    // status check fails instead of the test waiting for the time limit.
    ProcessRun r = run(c.body, "--limit 100000");
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// A push that would wrap SP (from 0 to FFFEh) stops the run; the message
// names the instruction, past its prefixes.
TEST_F(DosrunTest, StackWrapsNameTheInstruction) {
  struct Case {
    std::string setup;
    std::string instruction;  // placed at 0800:0300
    std::string name;
  };
  // With its own handler installed, the program takes the divide error through the vector table,
  // and it is the push on entry that stops the run. Without the handler, dosrun would stop with
  // its divide error message instead.
  const std::string own_divide_handler = "xor ax, ax\nmov es, ax\nmov word [es:0], handler\nmov [es:2], cs\nmov bl, 0\n";
  // The call targets and the words at 80h are arbitrary: the run stops at the push, before any
  // target is reached.
  const Case cases[] = {
      {"", "push ax", "push ax"},
      {"", "push ds", "push ds"},
      {"", "pushf", "pushf"},
      {"", "push word [0x80]", "push word [mem]"},
      {"", "db 0xF1\npush bp", "push bp"},
      {"", "call 0x0400", "call"},
      {"", "call 0x0800:0x0400", "call far"},
      {"", "call word [0x80]", "call"},
      {own_divide_handler, "div bl", "div"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    // SP is set to 0 after the setup and directly before the jump, so the instruction under test
    // makes the first push. The handler label is assembled in every case, though only the divide
    // case refers to it.
    ProcessRun r = run(c.setup + "mov sp, 0\njmp here\ntimes 0x200 - ($ - $$) nop\nhere: " + c.instruction +
                       "\nexit 0\nhandler: iret\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "dosrun: the stack wrapped around its segment (SS = 0800h): " + c.name + " at 0800:0300\n");
  }
}

TEST_F(DosrunTest, ImageLargerThanACom) {
  // 65278 is the 65536 bytes of a segment less 256 for the program segment prefix and 2 for the 0
  // word at FFFEh. The int 20h at the start ends the run before the zeros behind it would execute.
  std::string at_most(65278, '\0');
  at_most[0] = static_cast<char>(0xCD);  // int 20h
  at_most[1] = 0x20;
  dir_.write("BIG.COM", at_most);
  EXPECT_EQ(run_shell(dir_.path(), shell_quote(tools().dosrun) + " BIG.COM").status, 0);
  // One byte over the limit must be refused. The file is written directly, since run() would put
  // PRELUDE in front and change the exact size.
  dir_.write("BIG.COM", at_most + '\0');
  ProcessRun r = run_shell(dir_.path(), shell_quote(tools().dosrun) + " BIG.COM");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "dosrun: the program is larger than a .COM program can be (at most 65278 bytes)\n");
}

// A vector the program set itself is followed; its handler may chain to the
// vector it replaced, which reaches dosrun's own service.
TEST_F(DosrunTest, InterruptsTheProgramHandlesItself) {
  // A vector n is stored at 0000:n*4, offset first and then segment. The hook calls the old
  // service with pushf and a far call, which builds the same three-word frame as an int, so that
  // the service can return from it. AX and DX are saved because writing "[" changes them. The last
  // step is a jump, not a call: the service then returns straight to the program, with its own
  // carry flag.
  ProcessRun r = run(R"(
        xor ax, ax
        mov es, ax
        mov word [es:0x60*4], own
        mov [es:0x60*4+2], cs
        mov ax, [es:0x21*4]
        mov [old21], ax
        mov ax, [es:0x21*4+2]
        mov [old21+2], ax
        mov word [es:0x21*4], hook
        mov [es:0x21*4+2], cs
        int 0x60                ; writes "6"
        mov dl, 'x'
        dos 2                   ; through the hook: "[x"
        mov dx, missing
        mov ax, 0x3D00
        int 0x21                ; the carry comes back through the hook
        call report
        exit 4
own:    mov dl, '6'
        mov ah, 2
        int 0x21
        iret
hook:   push ax
        push dx
        mov dl, '['
        mov ah, 2
        pushf
        call far [cs:old21]
        pop dx
        pop ax
        jmp far [cs:old21]
old21:  dd 0
missing: db 'NOPE.TXT', 0
)");
  // The hook writes "[" before each int 21h call, its own included: "6"
  // from the handler of 60h, "x", the open, the seven characters of the
  // report and the exit.
  EXPECT_EQ(r.out, "[6[x[[1[ [0[0[0[2[ [");
  EXPECT_EQ(r.status, 4) << r.err;
}

TEST_F(DosrunTest, CodeThatPatchesItsNextInstruction) {
  // next + 1 is the immediate byte of the mov. The patch is made by the instruction directly
  // before it, so an emulator that kept an earlier decoded copy would print "A".
  ProcessRun r = run(R"(
        mov byte [next + 1], 'B'
next:   mov dl, 'A'
        dos 2
        exit 0
)");
  EXPECT_EQ(r.out, "B");
}

TEST_F(DosrunTest, RunawayLoopStopsAtTheLimits) {
  const char* runaway = "forever: jmp forever\n";
  ProcessRun by_count = run(runaway, "--limit 1000");
  EXPECT_EQ(by_count.status, 124);
  // The message is compared only up to the segment, because the offset of the loop depends on the
  // length of PRELUDE.
  EXPECT_NE(by_count.err.find("instruction limit of 1000 reached at 0800:"), std::string::npos) << by_count.err;
  EXPECT_NE(by_count.err.find("(raise it with --limit N)"), std::string::npos) << by_count.err;
  ProcessRun by_time = run(runaway, "--time-limit 0.3");
  EXPECT_EQ(by_time.status, 124);
  EXPECT_NE(by_time.err.find("time limit of 0.3 s reached at 0800:"), std::string::npos) << by_time.err;
  EXPECT_NE(by_time.err.find("(raise it with --time-limit S, 0 for none)"), std::string::npos) << by_time.err;
}

TEST_F(DosrunTest, InstructionLimitIsExact) {
  // jmp start, mov cx, 10 loops, mov ax, int 21h: 14 instructions.
  const char* program = "mov cx, 10\nl: loop l\nexit 5\n";
  ProcessRun counted = run(program, "--count");
  EXPECT_EQ(counted.err, "instructions: 14\n");
  EXPECT_EQ(counted.status, 5);
  // A limit equal to the count lets the program finish with its own status; only a further
  // instruction would exceed it.
  EXPECT_EQ(run(program, "--limit 14").status, 5);
  // Stops just before the final int 21h, so status 5 is never set. The count is still printed,
  // next to the limit message, which is why the text is searched and not compared whole.
  ProcessRun short_by_one = run(program, "--limit 13 --count");
  EXPECT_EQ(short_by_one.status, 124);
  EXPECT_NE(short_by_one.err.find("instructions: 13\n"), std::string::npos) << short_by_one.err;
}

TEST_F(DosrunTest, CommandLineErrorsAreDosrunsOwn) {
  // Status 125 marks errors in dosrun's own command line, apart from 3 for a stopped program and
  // 124 for a limit.
  EXPECT_EQ(run_shell(dir_.path(), shell_quote(tools().dosrun)).status, 125);
  EXPECT_EQ(run_shell(dir_.path(), shell_quote(tools().dosrun) + " --limit x PROG.COM").status, 125);
  EXPECT_EQ(run_shell(dir_.path(), shell_quote(tools().dosrun) + " MISSING.COM").status, 125);
  // A unit after garbage, a unit without a number, a size far beyond 64 bits and an empty folder
  // name. The quotes in the last one make the shell pass an empty argument.
  for (const char* bad : {"--disk-limit 12x", "--disk-limit K", "--disk-limit 99999999999999G", "--root ''"}) {
    ProcessRun r = run_shell(dir_.path(), shell_quote(tools().dosrun) + " " + bad + " PROG.COM");
    EXPECT_EQ(r.status, 125) << bad;
    // The first six characters, "--disk" or "--root", must appear in the message. No PROG.COM is
    // written in this test, and a missing program gives 125 too, so the status alone would not
    // show that the option was refused.
    EXPECT_NE(r.err.find(std::string(bad).substr(0, 6)), std::string::npos) << r.err;
  }
  ProcessRun help = run_shell(dir_.path(), shell_quote(tools().dosrun) + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // The lines are matched with their column spacing, so a change to the layout or the defaults in
  // the help text has to be repeated here.
  for (const char* line : {"--time-limit S   stop after S seconds (default: 60; 0 for no limit)",
                           "--root DIR       the folder that is the program's drive C:",
                           "--disk-limit N   bytes the program may write to files"})
    EXPECT_NE(help.out.find(line), std::string::npos) << help.out;
}
