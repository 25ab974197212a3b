/*
 * Gives a test a directory of its own and runs shell commands inside it. A command's input goes to
 * a file there, the shell sends its output and error to two more, and both are read back after it
 * ends. The next command in the same directory overwrites these files.
 */
#include "tool_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veldrin-tools-test.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& contents) const {
  std::ofstream out(file(name), std::ios::binary);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + file(name));
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

bool TempDir::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote added
  // and the quoting reopened: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CommandResult run_command(const TempDir& directory, const std::string& command, const std::string& input) {
  directory.write(".stdin", input);
  // The redirections apply after cd, so their names fall in the directory, and the braces make
  // them cover the whole command.
  std::string line = "cd " + shell_quote(directory.path()) + " && { " + command + " ; } <.stdin >.stdout 2>.stderr";
  int raw = std::system(line.c_str());
  CommandResult result;
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  result.out = directory.read(".stdout");
  result.err = directory.read(".stderr");
  return result;
}

CommandResult assemble_with_nasm(const TempDir& directory, const std::string& nasm_source, std::string& binary) {
  directory.write("test.nasm", nasm_source);
  CommandResult result =
      run_command(directory, shell_quote(NASM_PATH) + " -f bin -w+error -o test.bin test.nasm");
  // A failed assembly empties binary, so a caller's earlier bytes do not pass for its result.
  binary = result.status == 0 ? directory.read("test.bin") : "";
  return result;
}
