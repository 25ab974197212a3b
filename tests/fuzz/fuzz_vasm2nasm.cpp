// libFuzzer target: any bytes as a program for the dialect adapter. It must
// come back, either with nasm text or with a refusal that names a line of the
// input and gives that line's text and a reason.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vasm2nasm/translation.h"

namespace {

[[noreturn]] void report(const char* what) {
  std::fprintf(stderr, "vasm2nasm fuzz finding: %s\n", what);
  std::abort();
}

// The text of 1-based line `number`, without its line end.
std::string_view line_of(std::string_view text, int number) {
  for (int k = 1; k < number; ++k) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end + 1);
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const ProgramTranslation translation = translate_program(source, "FUZZ.ASM");
  if (!translation.refused) {
    if (translation.nasm.empty()) report("no text and no refusal");
    return 0;
  }
  const RefusedLine& refused = *translation.refused;
  // A refusal of the whole program (no "end", say) names its last line; an
  // empty input has none.
  if (refused.line < (source.empty() ? 0 : 1)) report("a refusal without a line number");
  if (refused.reason.empty()) report("a refusal without a reason");
  std::string_view line = line_of(source, refused.line);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (refused.text != line && refused.text + "\r" != line) report("a refusal names a line the input does not have");
  return 0;
}
