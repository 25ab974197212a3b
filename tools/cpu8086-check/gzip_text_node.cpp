// A gzip file read through node's zlib, for the WebAssembly build that runs
// under node (see gzip_text.h). The text is decompressed on the JavaScript
// side and held there until the C++ side has made room for it and taken it.
#include <emscripten.h>

#include <stdexcept>

#include "gzip_text.h"

namespace {

// The decompressed length, or -1 when the file cannot be read, -2 when its
// gzip data is broken. Bytes that do not begin as gzip data does are taken
// as they are, as zlib's gzread takes them.
EM_JS(double, gunzip_held, (const char* path), {
  let bytes;
  try {
    bytes = require('fs').readFileSync(UTF8ToString(path));
  } catch (error) {
    return -1;
  }
  try {
    const gzip = bytes.length >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
    Module.gunzipped = gzip ? require('zlib').gunzipSync(bytes) : bytes;
  } catch (error) {
    return -2;
  }
  return Module.gunzipped.length;
});

EM_JS(void, take_gunzipped, (char* into), {
  HEAPU8.set(Module.gunzipped, into);
  Module.gunzipped = null;
});

}  // namespace

namespace cpu8086_check {

std::string read_gzip_text(const std::string& path) {
  double length = gunzip_held(path.c_str());
  if (length == -1) throw std::runtime_error("cannot open " + path);
  if (length < 0) throw std::runtime_error("cannot decompress " + path);
  std::string text(static_cast<size_t>(length), '\0');
  take_gunzipped(text.data());
  return text;
}

}  // namespace cpu8086_check
