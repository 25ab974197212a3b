// A gzip file's whole text, decompressed: through zlib natively, and
// through node's own zlib in the WebAssembly build, which runs under node
// with the host's files in reach. A file that does not begin as gzip data
// does is its own text, as zlib reads it. Throws std::runtime_error naming
// the path when the file cannot be read or its gzip data is broken.
#pragma once

#include <string>

namespace cpu8086_check {

std::string read_gzip_text(const std::string& path);

}  // namespace cpu8086_check
