/*
 * Holds the old directory open by descriptor, so that fchdir can go back without its path;
 * entered_ is cleared before the attempt, making a second leave() do nothing.
 */
#include "pipeline/in_directory.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

InDirectory::InDirectory(const std::string& directory) : previous_(::open(".", O_RDONLY | O_CLOEXEC)) {
  entered_ = previous_ >= 0 && ::chdir(directory.c_str()) == 0;
}

InDirectory::~InDirectory() {
  if (!leave()) std::perror(program_invocation_short_name);
  if (previous_ >= 0) ::close(previous_);
}

bool InDirectory::leave() {
  if (!entered_) return true;
  entered_ = false;
  return ::fchdir(previous_) == 0;
}
