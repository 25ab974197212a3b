// vasm2nasm IN.ASM OUT.NASM: translates a program written by the compiler
// (and its hand-written "asm" lines) into nasm source for "nasm -f bin".
// Exit status: 0 done; 1 a file error; 2 a line was refused (its number,
// text and the reason go to standard error, and OUT is not written); 125 a
// usage error.
#include <cstdio>
#include <string>

#include "common/command_conventions.h"
#include "common/whole_files.h"
#include "dos/dos_file.h"
#include "vasm2nasm/translation.h"

namespace {

const char* const USAGE =
    "usage: vasm2nasm IN.ASM OUT.NASM\n"
    "\n"
    "Translates IN.ASM, a program in the compiler's dialect (with hand-written\n"
    "asm lines), line for line into nasm source for \"nasm -f bin\".\n"
    "\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 translated; 1 a file that cannot be read or written; 2 a\n"
    "line refused (its number, text and the reason are shown, and OUT.NASM is\n"
    "not written); 125 a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  OperandLine line = read_operands(argc, argv, "vasm2nasm", USAGE, {"IN.ASM", "OUT.NASM"});
  if (line.status >= 0) return line.status;
  const std::string& input_name = line.values[0];
  const std::string& output_name = line.values[1];
  if (names_same_file(input_name, output_name)) {
    std::fprintf(stderr, "vasm2nasm: cannot write %s: it is the input\n", output_name.c_str());
    return 1;
  }
  std::string source;
  if (!read_whole_file(input_name, source)) {
    std::fprintf(stderr, "vasm2nasm: %s\n", file_failure("read", input_name).c_str());
    return 1;
  }
  ProgramTranslation translation = translate_program(source, base_name(input_name));
  if (translation.refused) {
    std::fprintf(stderr, "vasm2nasm: %s\n", describe_refusal(*translation.refused, input_name).c_str());
    return 2;
  }
  if (!write_whole_file(output_name, translation.nasm)) {
    std::fprintf(stderr, "vasm2nasm: %s\n", file_failure("create", output_name).c_str());
    return 1;
  }
  return 0;
}
