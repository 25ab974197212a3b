#include "dos/dos_file.h"

#include "dos/remove_on_signal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr unsigned char CTRL_Z = 0x1A;
constexpr unsigned char CR = 0x0D;
constexpr unsigned char LF = 0x0A;

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The entry of `directory` that matches `component`: the component itself
// when it exists as written, else the first case-insensitive match, else the
// component unchanged.
std::string match_component(const std::string& directory, const std::string& component) {
  if (component == "." || component == "..") return component;
  std::string exact = directory + component;
  struct stat info;
  if (::lstat(exact.c_str(), &info) == 0) return component;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return component;
  std::string found = component;
  while (struct dirent* entry = ::readdir(dir)) {
    if (same_ignoring_ascii_case(entry->d_name, component)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

bool write_all(int fd, const char* data, size_t count) {
  while (count > 0) {
    ssize_t done = ::write(fd, data, count);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (done == 0) return false;
    data += done;
    count -= static_cast<size_t>(done);
  }
  return true;
}

// What create_replacing finds under a name: nothing yet or a writable
// regular file (replaced), a device, FIFO or socket (written as it is, never
// replaced), or something it may not write (a directory, a file without
// write permission, as open(2) would refuse them).
enum class Found { REPLACEABLE, NOT_A_FILE, REFUSED };

Found what_is_at(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? Found::REPLACEABLE : Found::REFUSED;
  if (S_ISDIR(info.st_mode)) return Found::REFUSED;
  if (!S_ISREG(info.st_mode)) return Found::NOT_A_FILE;
  return ::access(path.c_str(), W_OK) == 0 ? Found::REPLACEABLE : Found::REFUSED;
}

// A name for a new file in the folder of `path` that no one else is likely
// to choose: hidden, after the file it replaces, then the process and a count.
std::string temporary_name_beside(const std::string& path) {
  static std::atomic<unsigned> count{0};
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  unsigned serial = count.fetch_add(1) ^ static_cast<unsigned>(std::random_device{}() & 0xFFFF0000u);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%d.%08x~", static_cast<int>(::getpid()), serial);
  return folder + "." + base.substr(0, 200) + suffix;
}

// Puts the file at `temporary` under the name `target` in one step, so that
// the name always holds the old file or the new one. Where the system can,
// the two are swapped and the old one is left under the temporary name to
// be removed: a rename over an existing file makes some file systems (ext4)
// write the new file out and free the old one at once (a fifth of the
// 50,000-line compile's time); the swap costs no more than the old output's
// removal.
bool put_in_place(const std::string& temporary, const std::string& target) {
#if defined(__linux__) && defined(RENAME_EXCHANGE) && !defined(__EMSCRIPTEN__)
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) return true;
#endif
  return ::rename(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace

std::string resolve_dos_path(const std::string& dos_name) {
  std::string path;
  size_t start = 0;
  if (!dos_name.empty() && (dos_name[0] == '/' || dos_name[0] == '\\')) {
    path.push_back('/');
    start = 1;
  }
  while (start <= dos_name.size()) {
    size_t end = dos_name.find_first_of("/\\", start);
    if (end == std::string::npos) end = dos_name.size();
    std::string component = dos_name.substr(start, end - start);
    if (!component.empty()) {
      path += match_component(path, component);
      if (end < dos_name.size()) path += '/';
    }
    start = end + 1;
  }
  return path;
}

bool names_same_file(const std::string& dos_a, const std::string& dos_b) {
  std::string a = resolve_dos_path(dos_a);
  std::string b = resolve_dos_path(dos_b);
  struct stat info_a, info_b;
  if (::stat(a.c_str(), &info_a) == 0 && ::stat(b.c_str(), &info_b) == 0)
    return info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
  std::error_code ignored;
  return std::filesystem::weakly_canonical(std::filesystem::absolute(a, ignored), ignored) ==
         std::filesystem::weakly_canonical(std::filesystem::absolute(b, ignored), ignored);
}

std::vector<std::string> dos_name_matches(const std::string& dos_name) {
  size_t separator = dos_name.find_last_of("/\\");
  std::string component = separator == std::string::npos ? dos_name : dos_name.substr(separator + 1);
  std::string directory = separator == std::string::npos ? "" : resolve_dos_path(dos_name.substr(0, separator + 1));
  if (!directory.empty() && directory.back() != '/') directory += '/';
  std::vector<std::string> matches;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return matches;
  while (struct dirent* entry = ::readdir(dir)) {
    if (same_ignoring_ascii_case(entry->d_name, component)) matches.push_back(directory + entry->d_name);
  }
  ::closedir(dir);
  std::sort(matches.begin(), matches.end());
  return matches;
}

DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = std::exchange(other.fd_, -1);
    mode_ = other.mode_;
    at_ctrl_z_ = other.at_ctrl_z_;
    replaced_path_ = std::move(other.replaced_path_);
    temporary_path_ = std::move(other.temporary_path_);
    other.replaced_path_.clear();
    other.temporary_path_.clear();
    guarded_ = std::exchange(other.guarded_, false);
    write_failed_ = std::exchange(other.write_failed_, false);
  }
  return *this;
}

// A replacement never closed was never finished: it is removed.
DosFile::~DosFile() { discard(); }

bool DosFile::open_path(const std::string& dos_name, int flags, FileMode mode) {
  close();
  std::string path = resolve_dos_path(dos_name);
  fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  mode_ = mode;
  at_ctrl_z_ = false;
  return fd_ >= 0;
}

// A directory opens for reading on this machine; under DOS it is no file.
bool DosFile::open_read(const std::string& dos_name, FileMode mode) {
  if (!open_path(dos_name, O_RDONLY, mode)) return false;
  struct stat info;
  if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
    close();
    errno = EISDIR;  // the reason a caller reports
  }
  return fd_ >= 0;
}

bool DosFile::open_read_write(const std::string& dos_name, FileMode mode) {
  return open_path(dos_name, O_RDWR, mode);
}

bool DosFile::create(const std::string& dos_name, FileMode mode) {
  return open_path(dos_name, O_RDWR | O_CREAT | O_TRUNC, mode);
}

bool DosFile::create_replacing(const std::string& dos_name, FileMode mode) {
  discard();
  std::string target = resolve_dos_path(dos_name);
  std::error_code error;
  if (std::filesystem::is_symlink(target, error)) {
    std::filesystem::path followed = std::filesystem::canonical(target, error);
    if (!error) target = followed.string();
  }
  switch (what_is_at(target)) {
    case Found::REFUSED:
      return false;
    case Found::NOT_A_FILE:
      return create(dos_name, mode);
    case Found::REPLACEABLE:
      break;
  }
  SignalsHeldBack held_back;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    std::string temporary = temporary_name_beside(target);
    fd_ = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_path_ = temporary;
    } else if (errno != EEXIST) {
      return false;
    }
  }
  if (fd_ < 0) return false;
  replaced_path_ = target;
  mode_ = mode;
  at_ctrl_z_ = false;
  write_failed_ = false;
  guarded_ = guard_remove_on_signal(temporary_path_);
  return true;
}

void DosFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_path_.empty()) finish_replacement(false);
}

bool DosFile::finish_replacement(bool keep) {
  bool renamed = keep && put_in_place(temporary_path_, replaced_path_);
  // Either the new file that failed, or the old one, swapped out.
  ::unlink(temporary_path_.c_str());
  if (guarded_) release_remove_on_signal();
  guarded_ = false;
  temporary_path_.clear();
  replaced_path_.clear();
  return renamed;
}

size_t filter_text_block(unsigned char* data, size_t count, bool& ended) {
  if (void* ctrl_z = std::memchr(data, CTRL_Z, count)) {
    ended = true;
    count = static_cast<size_t>(static_cast<unsigned char*>(ctrl_z) - data);
  }
  unsigned char* cr = static_cast<unsigned char*>(std::memchr(data, CR, count));
  if (!cr) return count;
  size_t kept = static_cast<size_t>(cr - data);
  for (size_t i = kept + 1; i < count; ++i) {
    if (data[i] != CR) data[kept++] = data[i];
  }
  return kept;
}

long DosFile::read(void* buffer, size_t count) {
  if (fd_ < 0) return -1;
  if (mode_ == FileMode::BINARY) {
    for (;;) {
      ssize_t got = ::read(fd_, buffer, count);
      if (got < 0 && errno == EINTR) continue;
      return static_cast<long>(got);
    }
  }
  unsigned char* out = static_cast<unsigned char*>(buffer);
  while (!at_ctrl_z_) {
    ssize_t got = ::read(fd_, out, count);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) return 0;
    size_t kept = filter_text_block(out, static_cast<size_t>(got), at_ctrl_z_);
    if (kept > 0) return static_cast<long>(kept);
  }
  return 0;
}

long DosFile::write(const void* buffer, size_t count) {
  if (fd_ < 0) return -1;
  const char* data = static_cast<const char*>(buffer);
  std::vector<char> expanded;
  if (mode_ == FileMode::TEXT) {
    expanded.reserve(count + count / 16 + 2);
    for (size_t i = 0; i < count; ++i) {
      if (static_cast<unsigned char>(data[i]) == LF) expanded.push_back(static_cast<char>(CR));
      expanded.push_back(data[i]);
    }
    data = expanded.data();
  }
  size_t stored = mode_ == FileMode::TEXT ? expanded.size() : count;
  if (write_all(fd_, data, stored)) return static_cast<long>(count);
  write_failed_ = true;
  return -1;
}

bool DosFile::write_at(int64_t position, const void* buffer, size_t count) {
  if (fd_ < 0 || position < 0) return false;
  const char* data = static_cast<const char*>(buffer);
  while (count > 0) {
    ssize_t done = ::pwrite(fd_, data, count, static_cast<off_t>(position));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      write_failed_ = true;
      return false;
    }
    data += done;
    count -= static_cast<size_t>(done);
    position += done;
  }
  return true;
}

bool DosFile::cut_at(int64_t size) {
  if (fd_ < 0 || size < 0) return false;
  if (::ftruncate(fd_, static_cast<off_t>(size)) == 0) return true;
  write_failed_ = true;
  return false;
}

int64_t DosFile::seek(int64_t offset, SeekFrom from) {
  if (fd_ < 0) return -1;
  int whence = from == SeekFrom::START ? SEEK_SET : from == SeekFrom::CURRENT ? SEEK_CUR : SEEK_END;
  off_t before = ::lseek(fd_, 0, SEEK_CUR);
  off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (result < 0) return -1;
  if (result > INT32_MAX) {  // beyond what a position can hold: the file stays where it was
    ::lseek(fd_, before, SEEK_SET);
    return -1;
  }
  at_ctrl_z_ = false;
  return static_cast<int64_t>(result);
}

bool DosFile::close() {
  if (fd_ < 0) return true;
  bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (temporary_path_.empty()) return closed;
  return finish_replacement(closed && !write_failed_);
}

bool write_file_atomically(const std::string& dos_name, std::string_view bytes) {
  DosFile file;
  if (!file.create_replacing(dos_name, FileMode::BINARY)) return false;
  return file.write(bytes.data(), bytes.size()) == static_cast<long>(bytes.size()) && file.close();
}
