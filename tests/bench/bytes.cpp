/*
 * Converts between byte vectors and the strings and views that the test_support file helpers take,
 * so that whole files pass through those helpers.
 */
#include "bytes.h"

#include <string_view>

#include "files.h"

namespace bench_test {

Bytes to_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes read_bytes(const std::filesystem::path& file) { return to_bytes(test_support::read_file(file)); }

void write_bytes(const std::filesystem::path& file, const Bytes& data) {
  test_support::write_file(file, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace bench_test
