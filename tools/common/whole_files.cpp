/*
 * Moves whole files between disk and strings and words the report of a failure; file_failure reads
 * errno, so call it before anything else can change that.
 */
#include "common/whole_files.h"

#include "dos/dos_file.h"

#include <cerrno>
#include <cstring>

bool read_whole_file(const std::string& name, std::string& contents) {
  DosFile file;
  if (!file.open_read(name, FileMode::BINARY)) return false;
  char buffer[65536];
  for (;;) {
    long got = file.read(buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return file.close();
    // Appends, so earlier text in `contents` stays, and a later read failure leaves the part
    // already read.
    contents.append(buffer, static_cast<size_t>(got));
  }
}

bool write_whole_file(const std::string& name, const std::string& contents) {
  return write_file_atomically(name, contents);
}

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string file_failure(const std::string& verb, const std::string& name) {
  std::string reason = errno != 0 ? std::strerror(errno) : "unknown error";
  return "cannot " + verb + " " + name + ": " + reason;
}
