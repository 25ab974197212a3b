// Test helpers for the tools: a temporary directory that removes itself, and
// running a shell command there with its standard input, output and error
// kept in files.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& contents) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

struct CommandResult {
  int status = -1;  // exit status, or -1 when the command did not exit normally
  std::string out;
  std::string err;
};

// Runs `command` with /bin/sh in `directory`, with `input` on its standard
// input.
CommandResult run_command(const TempDir& directory, const std::string& command, const std::string& input = "");

// `text` quoted for the shell.
std::string shell_quote(const std::string& text);

// Assembles `nasm_source` with "nasm -f bin -w+error" in `directory`; on
// success `binary` holds the output bytes. The result carries nasm's
// messages.
CommandResult assemble_with_nasm(const TempDir& directory, const std::string& nasm_source, std::string& binary);
