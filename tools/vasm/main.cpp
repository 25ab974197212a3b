// vasm IN.ASM OUT.COM: assembles a program written by the compiler (and its
// hand-written "asm" lines) into a .COM image, the bytes that vasm2nasm and
// "nasm -f bin" give for it.
// Exit status: 0 done; 1 usage or file error (OUT naming IN among them); 2 a line was refused (its
// number, text and the reason go to standard error, and OUT is not written).
#include <cstdio>
#include <string>

#include "common/whole_files.h"
#include "dos/dos_file.h"
#include "vasm/assembler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vasm IN.ASM OUT.COM\n");
    return 1;
  }
  std::string input_name = argv[1];
  std::string output_name = argv[2];
  if (names_same_file(input_name, output_name)) {
    std::fprintf(stderr, "vasm: cannot write %s: it is the input\n", output_name.c_str());
    return 1;
  }
  std::string source;
  if (!read_whole_file(input_name, source)) {
    std::fprintf(stderr, "vasm: cannot read %s\n", input_name.c_str());
    return 1;
  }
  Assembly assembly = assemble_program(source);
  if (assembly.refused) {
    std::fprintf(stderr, "vasm: %s\n", describe_assembly_refusal(*assembly.refused, input_name).c_str());
    return 2;
  }
  if (!write_whole_file(output_name, assembly.image)) {
    std::fprintf(stderr, "vasm: cannot write %s\n", output_name.c_str());
    return 1;
  }
  return 0;
}
