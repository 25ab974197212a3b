// A gzip file read through zlib (see gzip_text.h).
#include <zlib.h>

#include <stdexcept>

#include "gzip_text.h"

namespace cpu8086_check {

std::string read_gzip_text(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("cannot open " + path);
  std::string text;
  char buffer[1 << 16];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  int error = 0;
  // Asked before gzclose, which frees the state it reads. Data cut short can end the loop with 0
  // rather than -1, so the code is tested along with `n`.
  gzerror(file, &error);
  gzclose(file);
  if (n < 0 || (error != Z_OK && error != Z_STREAM_END)) throw std::runtime_error("cannot decompress " + path);
  return text;
}

}  // namespace cpu8086_check
