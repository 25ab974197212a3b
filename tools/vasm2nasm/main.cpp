// vasm2nasm IN.ASM OUT.NASM: translates a program written by the compiler
// (and its hand-written "asm" lines) into nasm source for "nasm -f bin".
// Exit status: 0 done; 1 usage or file error; 2 a line was refused (its
// number, text and the reason go to standard error, and OUT is not written).
#include <cstdio>
#include <string>

#include "front/dos_file.h"
#include "vasm2nasm/program.h"

namespace {

bool read_whole_file(const std::string& name, std::string& contents) {
  DosFile file;
  if (!file.open_read(name, FileMode::BINARY)) return false;
  char buffer[65536];
  for (;;) {
    long got = file.read(buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return file.close();
    contents.append(buffer, static_cast<size_t>(got));
  }
}

bool write_whole_file(const std::string& name, const std::string& contents) {
  DosFile file;
  if (!file.create(name, FileMode::BINARY)) return false;
  long written = file.write(contents.data(), contents.size());
  bool closed = file.close();
  return written == static_cast<long>(contents.size()) && closed;
}

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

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
