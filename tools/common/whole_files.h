// Whole files for the commands of the tools: read one into memory, write
// one from memory, through the compiler's DOS file layer (binary mode, so
// bytes pass unchanged). The libraries that translate, assemble and read the
// console take and give bytes and never touch files; the commands, the steps
// they share (pipeline/) and the debugger do, most of them through these two
// (vasm reads its input a line at a time, common/file_lines.h; dosrun loads
// its program through the DOS file layer itself). Beside them, the last part
// of a path, for the names the commands give.
#pragma once

#include <string>

// The contents of file `name`; false when it cannot be read.
bool read_whole_file(const std::string& name, std::string& contents);

// Creates or replaces file `name` with `contents`, whole or not at all
// (write_file_atomically); false when that fails.
bool write_whole_file(const std::string& name, const std::string& contents);

// The last part of a path, after its last slash or backslash.
std::string base_name(const std::string& path);

// "cannot VERB NAME: REASON", the reason being the system's for the call
// that just failed (errno), as the commands report a file they cannot use.
std::string file_failure(const std::string& verb, const std::string& name);
