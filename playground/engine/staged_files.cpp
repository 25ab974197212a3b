/*
 * Keeps a map from file name to bytes, which JavaScript fills one file at a time and engine_run
 * reads.
 */
#include "staged_files.h"

#include <emscripten/emscripten.h>

namespace {

std::map<std::string, std::string> files;

}  // namespace

const std::map<std::string, std::string>& staged_files() { return files; }

extern "C" {

EMSCRIPTEN_KEEPALIVE void engine_clear_staged_files() { files.clear(); }

EMSCRIPTEN_KEEPALIVE void engine_stage_file(const char* name, const char* data, int size) {
  // Staging a name again replaces its earlier bytes.
  files[name] = std::string(data, static_cast<size_t>(size));
}

}
