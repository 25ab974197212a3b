// The DOS emulator as a sandbox: the program's drive is one host folder, and
// no name it gives reaches above it, through links or otherwise; names are
// taken as DOS takes them, devices are devices, writes stop at the disk
// quota as on a full disk, and the time limit ends a program that waits in
// a host call. The programs are nasm source assembled at test time; each
// DOS call's answer is written by `report` (carry, then AX in hex).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dos_test_program.h"
#include "process.h"
#include "scratch_dir.h"
#include "terminal_process.h"
#include "toolchain.h"

namespace fs = std::filesystem;
using dos_test::PRELUDE;
using test_support::ProcessOptions;
using test_support::ProcessRun;
using test_support::ScratchDir;
using test_support::assemble_with_nasm;
using test_support::run_on_terminal;
using test_support::run_process;
using test_support::shell_quote;
using test_support::tools;

namespace {

enum class Call { OPEN, CREATE };

// A DOS call on a name and the answer DOS gives it: "1 0003" (carry set,
// error 3) or "0 0005" (handle 5; the file is closed again at once).
struct NameCase {
  const char* name;
  Call call;
  const char* answer;
};

constexpr const char* SECRET = "secret outside the root";

class DosrunSandboxTest : public ::testing::Test {
 protected:
  // The folder the program's drive is: root/ inside the test's directory,
  // with the test's directory itself outside it.
  DosrunSandboxTest() : root_(dir_.path() / "root") { fs::create_directory(root_); }

  // Assembles PRELUDE + body into PROG.COM beside the root and runs it with
  // `options` in `shell` ("%s" for the dosrun command), in the root; killed
  // after 20 s.
  ProcessRun run(const std::string& body, const std::string& options, const std::string& shell = "%s",
                 const std::string& input = "") {
    std::string command = prepare(body, options);
    ProcessOptions process;
    process.directory = root_;
    process.input = input;
    process.time_limit = std::chrono::seconds(20);
    return run_process({"/bin/sh", "-c", substitute(shell, command)}, process);
  }

  // The dosrun command line for PRELUDE + body, assembled into PROG.COM.
  std::string prepare(const std::string& body, const std::string& options) {
    std::string binary;
    ProcessRun nasm = assemble_with_nasm(dir_.path(), PRELUDE + body, binary);
    EXPECT_EQ(nasm.status, 0) << nasm.err;
    dir_.write("PROG.COM", binary);
    return shell_quote(dosrun_) + " " + options + " " + shell_quote(dir_.file("PROG.COM"));
  }

  static std::string substitute(const std::string& shell, const std::string& command) {
    std::string result = shell;
    result.replace(result.find("%s"), 2, command);
    return result;
  }

  void write_in_root(const std::string& name, const std::string& contents) {
    dir_.write("root/" + name, contents);
  }

  std::vector<std::string> root_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDir dir_;
  fs::path root_;
  std::string dosrun_ = tools().dosrun;
};

// The names' table on dosrun as built, which opens beneath the root with
// openat2 where the kernel has it, and on the build that walks alone.
class DosrunNames : public DosrunSandboxTest, public ::testing::WithParamInterface<std::string> {
 protected:
  DosrunNames() { dosrun_ = GetParam(); }
};

// A program making each call of `cases` in turn and reporting its answer.
std::string calls_program(const std::vector<NameCase>& cases) {
  std::string code, data;
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string n = std::to_string(i);
    code += "mov dx, name" + n + "\n";
    code += cases[i].call == Call::OPEN ? "mov ax, 0x3D00\n" : "mov ah, 0x3C\nxor cx, cx\n";
    code += "int 0x21\npushf\ncall report\npopf\njc after" + n + "\nmov bx, ax\nmov ah, 0x3E\nint 0x21\nafter" +
            n + ":\n";
    data += "name" + n + ": db '" + cases[i].name + "', 0\n";
  }
  return code + "exit 0\n" + data;
}

std::string answers(const std::vector<NameCase>& cases) {
  std::string expected;
  for (const NameCase& c : cases) expected += std::string(c.answer) + " ";
  return expected;
}

}  // namespace

// Every way out of the root a name can try, every kind of link, the names
// DOS refuses and the devices: what each open or create answers, and that
// nothing outside the root was read, made or changed.
TEST_P(DosrunNames, StayBeneathTheRoot) {
  dir_.write("SECRET.TXT", SECRET);
  write_in_root("REAL.TXT", "real");
  write_in_root("mixed.Txt", "mixed");
  write_in_root("VERYLONG.TEX", "cut to 8.3");
  fs::create_directory(root_ / "SUB");
  write_in_root("SUB/INNER.TXT", "inner");
  fs::create_symlink("../SECRET.TXT", root_ / "OUT.TXT");
  fs::create_symlink("/etc/passwd", root_ / "ABS.TXT");
  fs::create_symlink("../MADE.TXT", root_ / "DANGLE.TXT");
  fs::create_symlink("REAL.TXT", root_ / "INSIDE.TXT");
  fs::create_symlink("..", root_ / "UPDIR");
  fs::create_symlink("/etc", root_ / "ETC");
  const std::vector<std::string> before = root_entries();
  const std::vector<NameCase> cases = {
      // Above the root, or the host's own paths: no such path on the drive.
      {"..\\..\\..\\etc\\passwd", Call::OPEN, "1 0003"},
      {"/etc/passwd", Call::OPEN, "1 0003"},
      {"\\ETC\\PASSWD", Call::OPEN, "1 0003"},
      {"/proc/self/environ", Call::OPEN, "1 0003"},
      {"..\\SECRET.TXT", Call::OPEN, "1 0003"},
      {"C:..\\SECRET.TXT", Call::OPEN, "1 0003"},
      {"SUB\\..\\..\\SECRET.TXT", Call::OPEN, "1 0003"},
      {"UPDIR\\SECRET.TXT", Call::OPEN, "1 0003"},
      {"..\\EVIL.TXT", Call::CREATE, "1 0003"},
      {"UPDIR\\EVIL.TXT", Call::CREATE, "1 0003"},
      // Links are no files, wherever they point; creating one makes nothing.
      {"OUT.TXT", Call::OPEN, "1 0005"},
      {"abs.txt", Call::OPEN, "1 0005"},
      {"DANGLE.TXT", Call::OPEN, "1 0005"},
      {"INSIDE.TXT", Call::OPEN, "1 0005"},
      {"DANGLE.TXT", Call::CREATE, "1 0005"},
      {"OUT.TXT", Call::CREATE, "1 0005"},
      // Inside the root, in any spelling DOS allows.
      {"c:\\sub\\..\\.\\real.txt", Call::OPEN, "0 0005"},
      {"Sub/Inner.Txt", Call::OPEN, "0 0005"},
      {"MIXED.TXT", Call::OPEN, "0 0005"},
      {"verylongname.text", Call::OPEN, "0 0005"},
      {"SUB", Call::OPEN, "1 0005"},
      {".", Call::OPEN, "1 0005"},
      {"..", Call::OPEN, "1 0003"},
      // Names DOS refuses.
      {"a*b?.txt", Call::OPEN, "1 0003"},
      {"a*b?.txt", Call::CREATE, "1 0003"},
      {"x:y.txt", Call::CREATE, "1 0003"},
      {"D:REAL.TXT", Call::OPEN, "1 0003"},
      {"REAL.TXT.BAK", Call::CREATE, "1 0003"},
      {"RE AL.TXT", Call::CREATE, "1 0003"},
      {"SUB\\\\INNER.TXT", Call::OPEN, "1 0003"},
      {"SUB\\", Call::CREATE, "1 0003"},
      {".TXT", Call::CREATE, "1 0003"},
      // Devices, with any extension and in any directory; never files.
      {"CON", Call::OPEN, "0 0005"},
      {"nul", Call::CREATE, "0 0005"},
      {"NUL.TXT", Call::OPEN, "0 0005"},
      {"con.txt", Call::CREATE, "0 0005"},
      {"SUB\\AUX", Call::CREATE, "0 0005"},
      {"NODIR\\AUX", Call::CREATE, "1 0003"},
      {"PRN", Call::OPEN, "0 0005"},
      {"CON\\X.TXT", Call::CREATE, "1 0003"},
      // New files get their 8.3 name in upper case.
      {"longfilename.text", Call::CREATE, "0 0005"},
      {"new.txt", Call::CREATE, "0 0005"},
  };
  ProcessRun r = run(calls_program(cases), "--root " + shell_quote(root_.string()));
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> expected_entries = before;
  expected_entries.push_back("LONGFILE.TEX");
  expected_entries.push_back("NEW.TXT");
  std::sort(expected_entries.begin(), expected_entries.end());
  // Each answer in its place, so a difference names its case.
  std::string out = r.out;
  for (const NameCase& c : cases) {
    std::string expected = std::string(c.answer) + " ";
    EXPECT_EQ(out.substr(0, expected.size()), expected) << c.name;
    out.erase(0, std::min(out.size(), expected.size()));
  }
  EXPECT_EQ(r.out, answers(cases));
  EXPECT_EQ(root_entries(), expected_entries);
  EXPECT_EQ(dir_.read("SECRET.TXT"), SECRET);
  EXPECT_FALSE(dir_.exists("MADE.TXT"));
  EXPECT_FALSE(dir_.exists("EVIL.TXT"));
  EXPECT_EQ(dir_.read("root/REAL.TXT"), "real");
}

INSTANTIATE_TEST_SUITE_P(Sandbox, DosrunNames,
                         ::testing::Values(tools().dosrun, std::string(DOSRUN_WALK_ONLY_PATH)),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.index == 0 ? "AsBuilt" : "WalkOnly";
                         });

// The default root is the folder dosrun runs in: a program started there
// does not see the folder above it.
TEST_F(DosrunSandboxTest, TheCurrentFolderIsTheDefaultRoot) {
  dir_.write("SECRET.TXT", SECRET);
  write_in_root("HERE.TXT", "here");
  const std::vector<NameCase> cases = {{"HERE.TXT", Call::OPEN, "0 0005"},
                                       {"..\\SECRET.TXT", Call::OPEN, "1 0003"},
                                       {"\\SECRET.TXT", Call::OPEN, "1 0002"}};
  EXPECT_EQ(run(calls_program(cases), "").out, answers(cases));
  ProcessRun missing = run("exit 0\n", "--root " + shell_quote(dir_.file("none")));
  EXPECT_EQ(missing.status, 125);
  EXPECT_NE(missing.err.find("cannot open the folder " + dir_.file("none")), std::string::npos) << missing.err;
}

// NUL reads nothing and takes every write; CON is the console both ways;
// AUX and PRN have nothing attached: nothing to read, a write fault.
TEST_F(DosrunSandboxTest, DevicesActAsDevices) {
  ProcessRun r = run(R"(
        mov dx, nul_name
        mov ax, 0x3D02
        int 0x21
        mov bx, ax
        mov dx, text
        mov cx, 3
        dos 0x40                ; 3 bytes taken
        call report
        mov dx, buffer
        dos 0x3F                ; nothing to read
        call report
        mov dx, con_name
        mov ax, 0x3D02
        int 0x21
        mov bx, ax
        mov dx, buffer
        mov cx, 3
        dos 0x3F                ; standard input
        call report
        mov cx, ax
        dos 0x40                ; standard output
        mov dx, aux_name
        mov ax, 0x3D02
        int 0x21
        mov bx, ax
        mov dx, text
        mov cx, 3
        dos 0x40                ; write fault
        call report
        mov dx, buffer
        dos 0x3F
        call report
        exit 0
nul_name: db 'NUL', 0
con_name: db 'CON', 0
aux_name: db 'AUX', 0
text:   db 'abc'
buffer: times 3 db 0
)",
                     "", "%s", "xyz");
  EXPECT_EQ(r.out, "0 0003 0 0000 0 0003 xyz1 001D 0 0000 ");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(root_entries(), std::vector<std::string>{});
}

// Writes of 600 bytes at `position` (after a seek) into a new file (the
// shell's ulimit counts blocks of 512 bytes): the quota, and the host's own file size limit, cut the write
// that crosses them to what fits and answer the next with "disk full".
TEST_F(DosrunSandboxTest, FullDiskShortCountThenError) {
  struct Case {
    const char* what;
    const char* shell;
    const char* options;
    int position;
    const char* out;
    uintmax_t size;
  };
  const Case cases[] = {
      {"the quota", "%s", "--disk-limit 1000", 0, "0 0258 0 0190 1 0027 0 0258 ", 1000},
      {"the quota, counting a gap", "%s", "--disk-limit 1000", 300, "0 0258 0 0064 1 0027 0 0258 ", 1000},
      {"a quota in K", "%s", "--disk-limit 1k", 0, "0 0258 0 01A8 1 0027 0 0258 ", 1024},
      {"the host's file size limit", "ulimit -f 2; %s", "--disk-limit 0", 0, "0 0258 0 01A8 1 0027 0 0258 ", 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(root_ / "Q.BIN");
    ProcessRun r = run(R"(
        mov dx, name
        xor cx, cx
        dos 0x3C
        mov bx, ax
        mov ax, 0x4200
        xor cx, cx
        mov dx, )" + std::to_string(c.position) + R"(
        int 0x21
        mov si, 3
.again: mov dx, block
        mov cx, 600
        dos 0x40
        call report
        dec si
        jnz .again
        mov dx, nul
        mov ax, 0x3D01
        int 0x21
        mov bx, ax
        mov dx, block
        mov cx, 600
        dos 0x40                ; NUL still takes it
        call report
        exit 0
name:   db 'Q.BIN', 0
nul:    db 'NUL', 0
block:  times 600 db 'q'
)",
                       c.options, c.shell);
    EXPECT_EQ(r.out, c.out) << r.err;
    EXPECT_EQ(fs::file_size(root_ / "Q.BIN"), c.size);
  }
}

// Files named AA to ZZ (676 of them) created and closed one by one: a run
// may make 512 new files, as a DOS root directory holds, and the next create
// is refused as in a full directory; with no disk limit all are made.
// Creating over a file that is there already makes none.
TEST_F(DosrunSandboxTest, NewFilesStopAtAFullDirectory) {
  const std::string program = R"(
        mov byte [name], 'A'
outer:  mov byte [name + 1], 'A'
inner:  mov dx, name
        xor cx, cx
        dos 0x3C
        jc refused
        mov bx, ax
        dos 0x3E
        inc word [made]
        inc byte [name + 1]
        cmp byte [name + 1], 'Z' + 1
        jne inner
        inc byte [name]
        cmp byte [name], 'Z' + 1
        jne outer
        jmp done
refused: call report
done:   mov ax, [made]
        call hex4
        exit 0
name:   db 'AA', 0
made:   dw 0
)";
  struct Case {
    const char* options;
    const char* out;      // the refusal, if any, then the creates that succeeded
    size_t entries;       // in the root afterwards
  };
  // AA, there already, and 512 new files; or all 676.
  const Case cases[] = {{"", "1 0005 0201", 513}, {"--disk-limit 0", "02A4", 676}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    fs::remove_all(root_);
    fs::create_directory(root_);
    write_in_root("AA", "there before");
    ProcessRun r = run(program, c.options);
    EXPECT_EQ(r.out, c.out) << r.err;
    EXPECT_EQ(root_entries().size(), c.entries);
  }
}

// A disk that fills: a tmpfs of 64 KB as the root, mounted in a namespace of
// the test's own (skipped where the system allows none). The write that
// meets the end writes what fits and answers with that count, the next one
// "disk full", never "access denied".
TEST_F(DosrunSandboxTest, TmpfsFullShortCountThenError) {
  if (run("exit 0\n", "", "unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs . && cd \"$PWD\" && %s'").status != 0)
    GTEST_SKIP() << "no tmpfs can be mounted in a namespace here";
  ProcessRun r = run(R"(
        mov dx, name
        xor cx, cx
        dos 0x3C
        mov bx, ax
again:  mov dx, block
        mov cx, 600
        dos 0x40
        jc full
        cmp ax, cx
        je again
        clc                     ; the write's carry, clear here, not the comparison's
        call report
        jmp again
full:   call report
        exit 0
name:   db 'F.BIN', 0
block:  times 600 db 'f'
)",
                     "--disk-limit 0", "unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs . && cd \"$PWD\" && %s'");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), 14u) << r.out;
  EXPECT_EQ(r.out.substr(0, 2), "0 ");
  unsigned short_count = std::stoul(r.out.substr(2, 4), nullptr, 16);
  EXPECT_GT(short_count, 0u);
  EXPECT_LT(short_count, 600u);
  EXPECT_EQ(r.out.substr(7), "1 0027 ");
}

// A program waiting in a host call (opening a FIFO nobody writes to,
// reading a pipe or a terminal that never delivers, writing a pipe nobody
// reads) ends at the time limit as a busy one does: status 124 and the
// limit's message.
TEST_F(DosrunSandboxTest, TimeLimitEndsAWaitInAHostCall) {
  const std::string open_fifo = R"(
        mov dx, name
        mov ax, 0x3D00
        int 0x21
        exit 0
name:   db 'PIPE', 0
)";
  const std::string read_input = R"(
        xor bx, bx
        mov dx, buffer
        mov cx, 10
        dos 0x3F
        exit 0
buffer: times 10 db 0
)";
  const std::string write_forever = R"(
again:  mov bx, 1
        mov cx, 0x1000
        xor dx, dx
        dos 0x40
        jmp again
)";
  ASSERT_EQ(::mkfifo((root_ / "PIPE").c_str(), 0600), 0);
  const std::string message = "dosrun: time limit of 0.3 s reached at 0800:";
  struct Case {
    const char* what;
    const std::string& body;
    const char* shell;
  };
  const Case cases[] = {
      {"opening a FIFO", open_fifo, "%s"},
      // The test's shell holds the FIFO's writing end, so the pipe never ends;
      // and it never reads, so a pipe written into fills.
      {"reading a pipe", read_input, "exec 3<>PIPE; %s <&3"},
      {"writing a pipe nobody reads", write_forever, "exec 3<>PIPE; %s >&3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessRun r = run(c.body, "--time-limit 0.3", c.shell);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 124);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
  // On a terminal nobody types at; `timeout` ends a run that would hang.
  ProcessRun on_terminal =
      run_on_terminal(root_, "timeout --foreground 20 " + prepare(read_input, "--time-limit 0.3"));
  EXPECT_EQ(on_terminal.status, 124);
  EXPECT_NE(on_terminal.out.find(message), std::string::npos) << on_terminal.out;
}
