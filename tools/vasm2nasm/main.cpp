// vasm2nasm IN.ASM OUT.NASM: translates a program written by the compiler
// (and its hand-written "asm" lines) into nasm source for "nasm -f bin".
// Exit status: 0 done; 1 usage or file error; 2 a line was refused (its
// number, text and the reason go to standard error, and OUT is not written).
#include <cstdio>
#include <string>

#include "common/whole_files.h"
#include "dialect/program.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vasm2nasm IN.ASM OUT.NASM\n");
    return 1;
  }
  std::string input_name = argv[1];
  std::string output_name = argv[2];
  std::string source;
  if (!read_whole_file(input_name, source)) {
    std::fprintf(stderr, "vasm2nasm: cannot read %s\n", input_name.c_str());
    return 1;
  }
  ProgramTranslation translation = translate_program(source, base_name(input_name));
  if (translation.refused) {
    std::fprintf(stderr, "vasm2nasm: %s\n", describe_refusal(*translation.refused, input_name).c_str());
    return 2;
  }
  if (!write_whole_file(output_name, translation.nasm)) {
    std::fprintf(stderr, "vasm2nasm: cannot write %s\n", output_name.c_str());
    return 1;
  }
  return 0;
}
