#include "dosrun/handles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

bool is_directory(const std::string& host_path) {
  struct stat info;
  return ::stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string parent_directory(const std::string& host_path) {
  size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host_path.substr(0, slash);
}

// The DOS error for an open or create that failed with `host_error`.
uint16_t open_error(const std::string& dos_name, int host_error) {
  std::string path = resolve_dos_path(dos_name);
  if (is_directory(path)) return dos_error::ACCESS_DENIED;
  switch (host_error) {
    case ENOENT:
      return is_directory(parent_directory(path)) ? dos_error::FILE_NOT_FOUND : dos_error::PATH_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
      return dos_error::PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
      return dos_error::TOO_MANY_OPEN_FILES;
    default:
      return dos_error::ACCESS_DENIED;
  }
}

long read_standard_input(void* buffer, uint16_t count) {
  for (;;) {
    ssize_t got = ::read(STDIN_FILENO, buffer, count);
    if (got < 0 && errno == EINTR) continue;
    return static_cast<long>(got);
  }
}

}  // namespace

HandleTable::HandleTable() : output_to_terminal_(::isatty(STDOUT_FILENO) == 1) {
  entries_[0].kind = Kind::STANDARD_INPUT;
  entries_[1].kind = Kind::STANDARD_OUTPUT;
  entries_[2].kind = Kind::STANDARD_ERROR;
}

HandleTable::Entry* HandleTable::entry(uint16_t handle) {
  if (handle >= HANDLE_COUNT || entries_[handle].kind == Kind::CLOSED) return nullptr;
  return &entries_[handle];
}

int HandleTable::free_handle() const {
  for (int h = FIRST_FILE_HANDLE; h < HANDLE_COUNT; ++h)
    if (entries_[h].kind == Kind::CLOSED) return h;
  return -1;
}

HandleResult HandleTable::install(DosFile file, AccessMode mode) {
  int handle = free_handle();
  Entry& e = entries_[handle];
  e.kind = Kind::FILE;
  e.mode = mode;
  e.file = std::move(file);
  return {dos_error::NONE, static_cast<uint32_t>(handle)};
}

HandleResult HandleTable::create(const std::string& dos_name) {
  if (free_handle() < 0) return {dos_error::TOO_MANY_OPEN_FILES, 0};
  DosFile file;
  if (!file.create(dos_name, FileMode::BINARY)) return {open_error(dos_name, errno), 0};
  return install(std::move(file), AccessMode::READ_WRITE);
}

HandleResult HandleTable::open(const std::string& dos_name, uint8_t access_byte) {
  uint8_t access = access_byte & 0x07;
  if (access > 2) return {dos_error::INVALID_ACCESS_MODE, 0};
  if (free_handle() < 0) return {dos_error::TOO_MANY_OPEN_FILES, 0};
  AccessMode mode = static_cast<AccessMode>(access);
  DosFile file;
  bool opened = mode == AccessMode::READ ? file.open_read(dos_name, FileMode::BINARY)
                                         : file.open_read_write(dos_name, FileMode::BINARY);
  if (!opened) return {open_error(dos_name, errno), 0};
  return install(std::move(file), mode);
}

HandleResult HandleTable::close(uint16_t handle) {
  Entry* e = entry(handle);
  if (!e) return {dos_error::INVALID_HANDLE, 0};
  if (e->kind == Kind::STANDARD_OUTPUT) flush_output();
  bool closed = e->kind != Kind::FILE || e->file.close();
  e->kind = Kind::CLOSED;
  return {closed ? dos_error::NONE : dos_error::ACCESS_DENIED, 0};
}

HandleResult HandleTable::read(uint16_t handle, void* buffer, uint16_t count) {
  Entry* e = entry(handle);
  if (!e) return {dos_error::INVALID_HANDLE, 0};
  long got = -1;
  if (e->kind == Kind::STANDARD_INPUT) {
    flush_output();
    got = count == 0 ? 0 : streams_ ? streams_->read_input(buffer, count) : read_standard_input(buffer, count);
  } else if (e->kind == Kind::FILE && e->mode != AccessMode::WRITE) {
    got = count == 0 ? 0 : e->file.read(buffer, count);
  } else {
    return {dos_error::ACCESS_DENIED, 0};
  }
  if (got < 0) return {dos_error::ACCESS_DENIED, 0};
  return {dos_error::NONE, static_cast<uint32_t>(got)};
}

HandleResult HandleTable::write(uint16_t handle, const void* buffer, uint16_t count) {
  Entry* e = entry(handle);
  if (!e) return {dos_error::INVALID_HANDLE, 0};
  if (count == 0) return {dos_error::NONE, 0};
  if (streams_ && (e->kind == Kind::STANDARD_OUTPUT || e->kind == Kind::STANDARD_ERROR)) {
    if (!streams_->write_output(e->kind == Kind::STANDARD_OUTPUT ? 1 : 2, buffer, count))
      return {dos_error::ACCESS_DENIED, 0};
    return {dos_error::NONE, count};
  }
  switch (e->kind) {
    case Kind::STANDARD_OUTPUT:
      // On a terminal each write shows at once (a prompt, a progress line);
      // elsewhere stdio's buffer gathers them, flushed before standard input
      // is read, before standard error is written, and at the end of the run.
      if (std::fwrite(buffer, 1, count, stdout) != count || (output_to_terminal_ && std::fflush(stdout) != 0)) {
        return {dos_error::ACCESS_DENIED, 0};
      }
      return {dos_error::NONE, count};
    case Kind::STANDARD_ERROR:
      flush_output();
      if (std::fwrite(buffer, 1, count, stderr) != count) return {dos_error::ACCESS_DENIED, 0};
      return {dos_error::NONE, count};
    case Kind::FILE: {
      if (e->mode == AccessMode::READ) return {dos_error::ACCESS_DENIED, 0};
      long written = e->file.write(buffer, count);
      if (written < 0) return {dos_error::ACCESS_DENIED, 0};
      return {dos_error::NONE, static_cast<uint32_t>(written)};
    }
    default:
      return {dos_error::ACCESS_DENIED, 0};
  }
}

HandleResult HandleTable::seek(uint16_t handle, uint8_t origin, int32_t offset, bool& unsupported) {
  unsupported = false;
  Entry* e = entry(handle);
  if (!e) return {dos_error::INVALID_HANDLE, 0};
  if (origin > 2) return {dos_error::INVALID_FUNCTION, 0};
  if (e->kind != Kind::FILE) return {dos_error::NONE, 0};  // devices stay at 0
  SeekFrom from = origin == 0 ? SeekFrom::START : origin == 1 ? SeekFrom::CURRENT : SeekFrom::END;
  int64_t position = e->file.seek(offset, from);
  if (position < 0) {
    unsupported = true;
    return {dos_error::INVALID_FUNCTION, 0};
  }
  return {dos_error::NONE, static_cast<uint32_t>(position)};
}

void HandleTable::flush_output() {
  if (streams_) streams_->flush();
  else std::fflush(stdout);
}
