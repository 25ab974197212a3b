// libFuzzer target: the debug adapter's session on any byte stream as its
// standard input: framing (headers, lengths), JSON and every request with
// any arguments must end in a response or the end of the input, never a
// crash. Inputs that would launch a program are skipped, so that no
// generated name builds or writes files; what a launch serves is the
// session tests' to check.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "debugger/protocol.h"
#include "debugger/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.find("launch") != std::string_view::npos) return 0;
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::fopen("/dev/null", "w");
  if (!in || !out) return 0;
  std::fwrite(data, 1, size, in);
  std::fflush(in);
  ::lseek(fileno(in), 0, SEEK_SET);
  {
    debugger::MessageReader reader(fileno(in));
    debugger::MessageWriter writer(fileno(out));
    debugger::Session session(reader, writer);
    session.serve();
  }
  std::fclose(in);
  std::fclose(out);
  return 0;
}
