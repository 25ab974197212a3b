// Whole files for the commands of the tools: read one into memory, write
// one from memory, through the compiler's DOS file layer (binary mode, so
// bytes pass unchanged). The libraries of the tools take and give bytes and
// never touch files; only their commands do, through these two.
#pragma once

#include <string>

// The contents of file `name`; false when it cannot be read.
bool read_whole_file(const std::string& name, std::string& contents);

// Creates or replaces file `name` with `contents`; false when that fails.
bool write_whole_file(const std::string& name, const std::string& contents);

// The last part of a path, after its last slash or backslash.
std::string base_name(const std::string& path);
