// libFuzzer target: any bytes as a compressed stream for lzunpack, run
// in-process through its main (compiled here under the name lzunpack_main)
// on files in a scratch directory. It must end with status 0 and an output
// file, or status 1 and none written; it must not crash or leave a file open.
// (Its messages on standard error are many: run libFuzzer with
// -close_fd_mask=2.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "process.h"

int lzunpack_main(int argc, char** argv);

namespace fs = std::filesystem;

namespace {

fs::path scratch;

void remove_scratch() {
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}

[[noreturn]] void report(const char* what) {
  std::fprintf(stderr, "lzunpack fuzz finding: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "veldrin-fuzz-lz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) report("cannot make a scratch directory");
  scratch = pattern;
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path in = scratch / "in.lz", out = scratch / "out.bin";
  {
    std::ofstream stream(in, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::remove(out);
  std::string in_name = in.string(), out_name = out.string(), program = "lzunpack";
  char* argv[] = {program.data(), in_name.data(), out_name.data(), nullptr};
  const int descriptors = test_support::open_descriptor_count();
  const int status = lzunpack_main(3, argv);
  if (test_support::open_descriptor_count() != descriptors) report("a file was left open");
  if (status == 0 && !fs::exists(out)) report("status 0 without an output");
  if (status == 1 && fs::exists(out)) report("a refused stream left an output");
  if (status != 0 && status != 1) report("a status other than 0 and 1");
  return 0;
}
