// vasm IN.ASM OUT.COM: assembles a program written by the compiler (and its
// hand-written "asm" lines) into a .COM image, the bytes that vasm2nasm and
// "nasm -f bin" give for it.
// Exit status: 0 done; 1 a file error (OUT naming IN among them); 2 a line
// was refused (its number, text and the reason go to standard error, and OUT
// is not written); 125 a usage error.
#include <cstdio>
#include <string>

#include "common/command_conventions.h"
#include "common/file_lines.h"
#include "common/whole_files.h"
#include "dos/dos_file.h"
#include "vasm/assembler.h"

namespace {

const char* const USAGE =
    "usage: vasm IN.ASM OUT.COM\n"
    "\n"
    "Assembles IN.ASM, a program in the compiler's dialect (with hand-written\n"
    "asm lines), into the .COM image OUT.COM.\n"
    "\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 assembled; 1 a file that cannot be read or written; 2 a\n"
    "line refused (its number, text and the reason are shown, and OUT.COM is\n"
    "not written); 125 a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  OperandLine line = read_operands(argc, argv, "vasm", USAGE, {"IN.ASM", "OUT.COM"});
  if (line.status >= 0) return line.status;
  const std::string& input_name = line.values[0];
  const std::string& output_name = line.values[1];
  if (names_same_file(input_name, output_name)) {
    std::fprintf(stderr, "vasm: cannot write %s: it is the input\n", output_name.c_str());
    return 1;
  }
  // The text is read a line at a time, and no further than the line where
  // the program passes a .COM's size: any input is assembled or refused in
  // bounded memory.
  FileLines input;
  if (!input.open(input_name)) {
    std::fprintf(stderr, "vasm: %s\n", file_failure("read", input_name).c_str());
    return 1;
  }
  Assembly assembly = assemble_program_lines([&](std::string& text) { return input.next(text); });
  if (input.failed()) {
    std::fprintf(stderr, "vasm: %s\n", file_failure("read", input_name).c_str());
    return 1;
  }
  if (assembly.refused) {
    std::fprintf(stderr, "vasm: %s\n", describe_assembly_refusal(*assembly.refused, input_name).c_str());
    return 2;
  }
  if (!write_whole_file(output_name, assembly.image)) {
    std::fprintf(stderr, "vasm: %s\n", file_failure("create", output_name).c_str());
    return 1;
  }
  return 0;
}
