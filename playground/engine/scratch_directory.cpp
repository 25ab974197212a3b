/*
 * Deletes the whole tree at a path when the object is made and again when it is destroyed; in
 * between, files() reads back the directory's top level.
 */
#include "scratch_directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/whole_files.h"

namespace {

// Removes everything below `path`, and `path` itself.
void remove_tree(const std::string& path) {
  struct stat info;
  // lstat does not follow a symbolic link, so the link itself is unlinked and its target stays. A
  // path that does not exist ends here quietly.
  if (::lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    if (DIR* directory = ::opendir(path.c_str())) {
      while (dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        // Following "." or ".." would revisit this directory or climb out of the tree.
        if (name != "." && name != "..") remove_tree(path + "/" + name);
      }
      ::closedir(directory);
    }
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

}  // namespace

ScratchDirectory::ScratchDirectory(const std::string& path) : path_(path) {
  remove_tree(path_);
  ::mkdir(path_.c_str(), 0777);
  (void)::chdir(path_.c_str());
}

ScratchDirectory::~ScratchDirectory() {
  (void)::chdir("/");
  remove_tree(path_);
}

std::map<std::string, std::string> ScratchDirectory::files() const {
  std::map<std::string, std::string> found;
  DIR* directory = ::opendir(path_.c_str());
  if (!directory) return found;
  while (dirent* entry = ::readdir(directory)) {
    std::string path = path_ + "/" + entry->d_name;
    struct stat info;
    // Subdirectories are skipped, not searched; stat follows links, so a link to a plain file
    // counts as one.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    std::string contents;
    if (read_whole_file(path, contents)) found.emplace(entry->d_name, std::move(contents));
  }
  ::closedir(directory);
  return found;
}
