// The recompiler's threshold as the environment sets it, and its setter:
// the same whether or not the core is built with the recompiler.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cpu8086/recompiler.h"

namespace cpu8086 {

uint32_t threshold_from_environment(uint32_t otherwise) {
  const char* text = std::getenv("CPU8086_TRANSLATE_AFTER");
  if (!text || !*text) return otherwise;
  if (std::strcmp(text, "never") == 0) return Recompiler::NEVER;
  char* end = nullptr;
  errno = 0;
  unsigned long value = std::strtoul(text, &end, 10);
  if (*end != '\0' || errno != 0 || value >= Recompiler::NEVER || text[0] == '-') return otherwise;
  return static_cast<uint32_t>(value);
}

void Recompiler::set_threshold(uint32_t entries) { threshold_ = entries; }

}  // namespace cpu8086
