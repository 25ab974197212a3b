// Byte vectors for the tests of the benchmark programs, and whole files
// read and written as such.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_test {

using Bytes = std::vector<std::uint8_t>;

Bytes to_bytes(const std::string& text);
Bytes read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const Bytes& data);

}  // namespace bench_test
