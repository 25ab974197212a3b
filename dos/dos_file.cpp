#include "dos/dos_file.h"

#include "dos/cut_on_signal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string_view>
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

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(other.fd_), mode_(other.mode_), at_ctrl_z_(other.at_ctrl_z_), written_end_(other.written_end_) {
  other.fd_ = -1;
  other.written_end_ = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    mode_ = other.mode_;
    at_ctrl_z_ = other.at_ctrl_z_;
    written_end_ = other.written_end_;
    other.fd_ = -1;
    other.written_end_ = -1;
  }
  return *this;
}

DosFile::~DosFile() { close(); }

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

bool DosFile::create_over(const std::string& dos_name, FileMode mode, const DosFile& source) {
  if (!open_path(dos_name, O_RDWR | O_CREAT, mode)) return false;
  struct stat info;
  if (::fstat(fd_, &info) != 0) {
    close();
    return false;
  }
  // Only a regular file with old bytes is written over; a device, a pipe or
  // an empty file is one that truncation would not change.
  if (!S_ISREG(info.st_mode) || info.st_size == 0) return true;
  // Old bytes are left in place only while a signal cannot leave them
  // behind new ones; without the guard the file is truncated as `create` does.
  if (!guard_cut_on_signal(fd_)) {
    if (::ftruncate(fd_, 0) == 0) return true;
    close();
    return false;
  }
  written_end_ = 0;
  if (same_file(source) && !cut_old_bytes_before(1)) close();
  return fd_ >= 0;
}

bool DosFile::same_file(const DosFile& other) const {
  struct stat mine, theirs;
  if (other.fd_ < 0 || ::fstat(fd_, &mine) != 0 || ::fstat(other.fd_, &theirs) != 0) return false;
  return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

// A write past the end of what was written would leave old bytes in the
// gap: they are cut, and from then on the file is an ordinary one.
bool DosFile::cut_old_bytes_before(int64_t position) {
  if (written_end_ < 0 || position <= written_end_) return true;
  bool cut = ::ftruncate(fd_, static_cast<off_t>(written_end_)) == 0;
  written_end_ = -1;
  release_cut_on_signal();
  return cut;
}

void DosFile::note_written(int64_t position, size_t count) {
  if (written_end_ < 0) return;
  written_end_ = std::max(written_end_, position + static_cast<int64_t>(count));
  note_guarded_end(written_end_);
}

// Drops every CR of the block and ends it at its first 0x1A (which ends the
// data for good); gives the bytes kept.
size_t DosFile::text_filter(unsigned char* data, size_t count) {
  if (void* ctrl_z = std::memchr(data, CTRL_Z, count)) {
    at_ctrl_z_ = true;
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
  if (!cut_old_bytes_before(INT64_MAX)) return -1;  // old bytes are never read back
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
    size_t kept = text_filter(out, static_cast<size_t>(got));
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
  if (written_end_ >= 0) {
    off_t position = ::lseek(fd_, 0, SEEK_CUR);
    if (position < 0) return -1;
    return write_at(position, data, stored) && ::lseek(fd_, position + static_cast<off_t>(stored), SEEK_SET) >= 0
               ? static_cast<long>(count)
               : -1;
  }
  return write_all(fd_, data, stored) ? static_cast<long>(count) : -1;
}

bool DosFile::write_at(int64_t position, const void* buffer, size_t count) {
  if (fd_ < 0 || position < 0) return false;
  if (!cut_old_bytes_before(position)) return false;
  const char* data = static_cast<const char*>(buffer);
  while (count > 0) {
    ssize_t done = ::pwrite(fd_, data, count, static_cast<off_t>(position));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    note_written(position, static_cast<size_t>(done));
    data += done;
    count -= static_cast<size_t>(done);
    position += done;
  }
  return true;
}

bool DosFile::cut_at(int64_t size) {
  if (fd_ < 0 || size < 0) return false;
  bool cut = ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
  if (written_end_ >= 0) release_cut_on_signal();
  written_end_ = -1;  // no old bytes are left past the cut
  return cut;
}

int64_t DosFile::seek(int64_t offset, SeekFrom from) {
  if (fd_ < 0) return -1;
  if (from == SeekFrom::END && !cut_old_bytes_before(INT64_MAX)) return -1;  // the end is that of the new bytes
  int whence = from == SeekFrom::START ? SEEK_SET : from == SeekFrom::CURRENT ? SEEK_CUR : SEEK_END;
  off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (result < 0 || result > INT32_MAX) return -1;
  at_ctrl_z_ = false;
  return static_cast<int64_t>(result);
}

bool DosFile::close() {
  if (fd_ < 0) return true;
  bool cut = cut_old_bytes_before(INT64_MAX);
  int result = ::close(fd_);
  fd_ = -1;
  return cut && result == 0;
}
