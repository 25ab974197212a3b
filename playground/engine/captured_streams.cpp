/*
 * Swaps descriptors 0, 1 and 2 for plain files and puts the earlier ones back on destruction.
 * Output is read back through the file's path rather than the descriptor, so the position being
 * written at stays where it is. The paths are fixed, so two objects must not live at once: the
 * second would truncate the first one's files.
 */
#include "captured_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "common/whole_files.h"

namespace {

// Outside every scratch directory, so that a program never lists them.
constexpr const char* STREAM_FILES[3] = {"/standard_input", "/standard_output", "/standard_error"};

// Puts a new file holding `contents` at descriptor `fd`, positioned at 0.
void redirect(int fd, std::string_view contents) {
  int file = ::open(STREAM_FILES[fd], O_RDWR | O_CREAT | O_TRUNC, 0666);
  (void)::write(file, contents.data(), contents.size());
  ::lseek(file, 0, SEEK_SET);
  ::dup2(file, fd);
  ::close(file);
}

std::string written_to(int fd) {
  std::string contents;
  read_whole_file(STREAM_FILES[fd], contents);
  return contents;
}

}  // namespace

CapturedStreams::CapturedStreams(std::string_view input) {
  std::fflush(stdout);
  std::fflush(stderr);
  for (int fd = 0; fd < 3; ++fd) {
    saved_[fd] = ::dup(fd);
    redirect(fd, fd == 0 ? input : std::string_view());
  }
}

CapturedStreams::~CapturedStreams() {
  // Before the descriptors change back: text still in stdio's buffers would otherwise land in the
  // restored streams.
  std::fflush(stdout);
  std::fflush(stderr);
  for (int fd = 0; fd < 3; ++fd) {
    ::dup2(saved_[fd], fd);
    ::close(saved_[fd]);
  }
}

std::string CapturedStreams::output() {
  std::fflush(stdout);
  return written_to(1);
}

std::string CapturedStreams::output_from(size_t offset) {
  std::fflush(stdout);
  std::string contents;
  int file = ::open(STREAM_FILES[1], O_RDONLY);
  if (file < 0) return contents;
  // An offset at or past the end is no error: the first read gives 0 and the answer is empty.
  if (::lseek(file, static_cast<off_t>(offset), SEEK_SET) >= 0) {
    char block[1 << 16];
    ssize_t got;
    while ((got = ::read(file, block, sizeof block)) > 0) contents.append(block, static_cast<size_t>(got));
  }
  ::close(file);
  return contents;
}

std::string CapturedStreams::errors() {
  std::fflush(stderr);
  return written_to(2);
}
