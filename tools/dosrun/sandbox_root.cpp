#include "dosrun/sandbox_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "dosrun/dos_errors.h"

// SANDBOX_WALK_ONLY builds the walk alone, for the tests of the way taken
// where the kernel has no openat2.
#if defined(__linux__) && defined(SYS_openat2) && !defined(SANDBOX_WALK_ONLY)
#define SANDBOX_HAS_OPENAT2 1
#include <linux/openat2.h>
#endif

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;

bool same_ignoring_ascii_case(const char* host, const std::string& dos) {
  size_t i = 0;
  for (; host[i] != '\0'; ++i) {
    if (i == dos.size()) return false;
    char c = host[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != dos[i]) return false;
  }
  return i == dos.size();
}

// The entry of `directory` that `name` (upper case) names: the name itself
// when it exists as written, else the first entry equal to it but for
// letter case, else "".
std::string find_entry(int directory, const std::string& name) {
  struct stat info;
  if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
  int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return "";
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return "";
  }
  std::string found;
  while (dirent* entry = ::readdir(entries)) {
    if (same_ignoring_ascii_case(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(entries);
  return found;
}

// The directories walked through so far, each held open; the first is the
// root, which this does not own.
class DirectoryWalk {
 public:
  explicit DirectoryWalk(int root) : descriptors_{root} {}
  DirectoryWalk(const DirectoryWalk&) = delete;
  DirectoryWalk& operator=(const DirectoryWalk&) = delete;
  ~DirectoryWalk() {
    for (size_t i = 1; i < descriptors_.size(); ++i) ::close(descriptors_[i]);
  }

  // Enters `step` ("." stays, ".." goes back); false when it leads to no
  // directory beneath the root.
  bool enter(const std::string& step) {
    if (step == ".") return true;
    if (step == "..") {
      if (names_.empty()) return false;
      ::close(descriptors_.back());
      descriptors_.pop_back();
      names_.pop_back();
      return true;
    }
    std::string entry = find_entry(current(), step);
    if (entry.empty()) return false;
    int next = ::openat(current(), entry.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return false;
    descriptors_.push_back(next);
    names_.push_back(entry);
    return true;
  }

  int current() const { return descriptors_.back(); }

  // The host path of `leaf` in the current directory, from the root.
  std::string path_of(const std::string& leaf) const {
    std::string path;
    for (const std::string& name : names_) path += name + "/";
    return path + leaf;
  }

 private:
  std::vector<int> descriptors_;
  std::vector<std::string> names_;
};

// Opens `leaf` of the walk's directory, reached from the root through no
// symbolic link and never above it.
int open_beneath(int root, const DirectoryWalk& walk, const std::string& leaf, int flags) {
  flags |= O_NOFOLLOW | O_CLOEXEC | ((flags & O_PATH) ? 0 : O_NOCTTY);  // openat2 refuses O_PATH with others
  mode_t mode = (flags & O_CREAT) ? NEW_FILE_MODE : 0;
#ifdef SANDBOX_HAS_OPENAT2
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  how.mode = mode;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  std::string path = walk.path_of(leaf);
  long fd = ::syscall(SYS_openat2, root, path.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
#else
  (void)root;
#endif
  return ::openat(walk.current(), leaf.c_str(), flags, mode);
}

bool opens_as_file(const struct stat& info) { return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode); }

int access_flags(OpenIntent intent) {
  switch (intent) {
    case OpenIntent::READ: return O_RDONLY;
    case OpenIntent::WRITE: return O_WRONLY;
    case OpenIntent::READ_WRITE: return O_RDWR;
    case OpenIntent::CREATE: return O_RDWR | O_CREAT | O_TRUNC;
  }
  return O_RDONLY;
}

uint16_t open_error(int host_error) {
  switch (host_error) {
    case ENOENT: return dos_error::FILE_NOT_FOUND;
    case EMFILE:
    case ENFILE: return dos_error::TOO_MANY_OPEN_FILES;
    default: return dos_error::ACCESS_DENIED;
  }
}

OpenedFile failed(uint16_t error) { return {error, -1}; }

}  // namespace

SandboxRoot::~SandboxRoot() {
  if (root_ >= 0) ::close(root_);
}

bool SandboxRoot::hold(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  if (root_ >= 0) ::close(root_);
  root_ = fd;
  return true;
}

uint16_t SandboxRoot::find_directory(const DosPath& path) const {
  DirectoryWalk walk(root_);
  for (const std::string& step : path.steps)
    if (!walk.enter(step)) return dos_error::PATH_NOT_FOUND;
  return dos_error::NONE;
}

OpenedFile SandboxRoot::open(const DosPath& path, OpenIntent intent, bool may_add, const TimeUp& time_up) const {
  DirectoryWalk walk(root_);
  for (const std::string& step : path.steps)
    if (!walk.enter(step)) return failed(dos_error::PATH_NOT_FOUND);
  if (path.leaf.empty()) return failed(dos_error::ACCESS_DENIED);  // "." or "..": a directory

  std::string entry = find_entry(walk.current(), path.leaf);
  struct stat found {};
  bool existed = !entry.empty();
  if (!existed) {
    if (intent != OpenIntent::CREATE) return failed(dos_error::FILE_NOT_FOUND);
    if (!may_add) return failed(dos_error::ACCESS_DENIED);
    entry = path.leaf;
  } else {
    // Looked at without opening it, which for a FIFO would wait.
    int probe = open_beneath(root_, walk, entry, O_PATH);
    if (probe < 0) return failed(open_error(errno));
    bool looked = ::fstat(probe, &found) == 0;
    ::close(probe);
    if (!looked || !opens_as_file(found)) return failed(dos_error::ACCESS_DENIED);
  }

  int fd = retry_until_time_up(time_up, [&] { return open_beneath(root_, walk, entry, access_flags(intent)); });
  if (fd < 0) return failed(open_error(errno));
  struct stat opened {};
  bool same = ::fstat(fd, &opened) == 0 && opens_as_file(opened) &&
              (!existed || (opened.st_dev == found.st_dev && opened.st_ino == found.st_ino));
  if (!same) {
    ::close(fd);
    return failed(dos_error::ACCESS_DENIED);
  }
  return {dos_error::NONE, fd, !existed};
}
