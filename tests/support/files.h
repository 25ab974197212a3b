// Whole-file reads and writes for the tests, byte for byte: a file that
// cannot be read reads as empty, a file that cannot be written throws.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

// The lines of a file, without their LF.
std::vector<std::string> read_lines(const std::filesystem::path& path);

}  // namespace test_support
