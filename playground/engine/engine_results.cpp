/*
 * Gathers the fields of one answer in a global list, in the order added and with repeated names
 * kept, for the JavaScript side to read by index once the call returns.
 */
#include "engine_results.h"

#include <emscripten/emscripten.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<std::string, std::string>> results;
std::string prefix;

}  // namespace

void clear_results() { results.clear(); }

void add_result(std::string_view name, std::string_view bytes) { results.emplace_back(prefix + std::string(name), bytes); }

void add_result_number(std::string_view name, int64_t value) { add_result(name, std::to_string(value)); }

// An inner prefix replaces the outer one instead of extending it, so guards must end in the
// reverse order of their making.
ResultPrefix::ResultPrefix(std::string inner) : outer_(std::exchange(prefix, std::move(inner))) {}

ResultPrefix::~ResultPrefix() { prefix = std::move(outer_); }

extern "C" {

EMSCRIPTEN_KEEPALIVE int engine_result_count() { return static_cast<int>(results.size()); }
EMSCRIPTEN_KEEPALIVE const char* engine_result_name(int index) { return results[index].first.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* engine_result_data(int index) { return results[index].second.data(); }
EMSCRIPTEN_KEEPALIVE int engine_result_size(int index) { return static_cast<int>(results[index].second.size()); }

}
