/*
 * Carries out file and device operations on a fixed table of handles. Opening parses the DOS name,
 * resolves it to a device or to a file beneath the root, and installs it in the lowest free slot;
 * later calls look the slot up and branch on its kind and access mode. File writes are measured
 * against the quota first and charged for what was really written. Pending standard output is
 * flushed before console input and before standard error, so that the streams appear in the order
 * the program used them.
 */
#include "dosrun/handles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace {

// Keeps a position within a signed 32-bit number, the width of the offsets seek() takes.
constexpr int64_t LARGEST_POSITION = INT32_MAX;

bool disk_is_full(int host_error) { return host_error == ENOSPC || host_error == EDQUOT || host_error == EFBIG; }

OpenIntent intent_for(AccessMode mode) {
  switch (mode) {
    case AccessMode::READ: return OpenIntent::READ;
    case AccessMode::WRITE: return OpenIntent::WRITE;
    case AccessMode::READ_WRITE: return OpenIntent::READ_WRITE;
  }
  // Reached just for a value outside the enumerators, which open() refuses before it casts.
  return OpenIntent::READ;
}

}  // namespace

HandleTable::HandleTable(const SandboxRoot& root, DiskQuota& quota, const TimeUp& time_up)
    : root_(root), quota_(quota), time_up_(time_up), output_to_terminal_(::isatty(STDOUT_FILENO) == 1) {
  // Slots 3 and 4 keep their default, CLOSED, and free_handle() starts at 5, so they are never
  // handed out.
  entries_[0] = Entry{Kind::STANDARD_INPUT, AccessMode::READ, STDIN_FILENO};
  entries_[1] = Entry{Kind::STANDARD_OUTPUT, AccessMode::WRITE, STDOUT_FILENO};
  entries_[2] = Entry{Kind::STANDARD_ERROR, AccessMode::WRITE, STDERR_FILENO};
}

HandleTable::~HandleTable() {
  // The host's own standard descriptors are left open; they do not belong to the table.
  for (Entry& e : entries_)
    if (e.kind == Kind::FILE) ::close(e.fd);
}

HandleTable::Entry* HandleTable::entry(uint16_t handle) {
  // Out of range and closed look the same to callers, which answer both with INVALID_HANDLE.
  if (handle >= HANDLE_COUNT || entries_[handle].kind == Kind::CLOSED) return nullptr;
  return &entries_[handle];
}

int HandleTable::free_handle() const {
  for (int h = FIRST_FILE_HANDLE; h < HANDLE_COUNT; ++h)
    if (entries_[h].kind == Kind::CLOSED) return h;
  return -1;
}

// Needs a free slot: free_handle() would give -1 otherwise, an index outside the table.
// open_named() makes sure of it first.
HandleResult HandleTable::install(Kind kind, AccessMode mode, int fd) {
  int handle = free_handle();
  entries_[handle] = Entry{kind, mode, fd};
  return {dos_error::NONE, static_cast<uint32_t>(handle)};
}

// A device opens as itself, in any directory there is (creating one makes
// no file); a file beneath the root.
HandleResult HandleTable::open_named(const std::string& dos_name, OpenIntent intent, AccessMode mode) {
  // Comes before anything touches the disk, so a full table cannot leave a newly created or
  // emptied file behind without a handle.
  if (free_handle() < 0) return {dos_error::TOO_MANY_OPEN_FILES, 0};
  DosPath path = parse_dos_path(dos_name);
  if (path.error) return {path.error, 0};
  if (path.device != DosDevice::NONE && root_.find_directory(path) != dos_error::NONE)
    return {dos_error::PATH_NOT_FOUND, 0};
  switch (path.device) {
    case DosDevice::CONSOLE: return install(Kind::CONSOLE, mode, -1);
    case DosDevice::NUL: return install(Kind::NUL, mode, -1);
    case DosDevice::UNATTACHED: return install(Kind::UNATTACHED, mode, -1);
    case DosDevice::NONE: break;
  }
  OpenedFile opened = root_.open(path, intent, quota_.may_add_file(), time_up_);
  if (opened.error) return {opened.error, 0};
  // Counts against the quota just when the open made a new file, not when it found an existing
  // one.
  if (opened.added) quota_.note_added_file();
  return install(Kind::FILE, mode, opened.fd);
}

HandleResult HandleTable::create(const std::string& dos_name) {
  return open_named(dos_name, OpenIntent::CREATE, AccessMode::READ_WRITE);
}

HandleResult HandleTable::open(const std::string& dos_name, uint8_t access_byte) {
  // The low three bits hold the access mode and the others are ignored: 42h opens for reading and
  // writing, like 02h.
  uint8_t access = access_byte & 0x07;
  if (access > 2) return {dos_error::INVALID_ACCESS_MODE, 0};
  AccessMode mode = static_cast<AccessMode>(access);
  return open_named(dos_name, intent_for(mode), mode);
}

HandleResult HandleTable::close(uint16_t handle) {
  Entry* e = entry(handle);
  if (!e) return {dos_error::INVALID_HANDLE, 0};
  // Once closed, handles 0 to 2 stay closed for the run, as new ones start at 5.
  if (e->kind == Kind::STANDARD_OUTPUT || e->kind == Kind::CONSOLE) flush_output();
  // The slot is freed even if the host's close fails; the program then gets ACCESS_DENIED, but the
  // handle is gone.
  bool closed = e->kind != Kind::FILE || ::close(e->fd) == 0;
  *e = Entry{};
  return {closed ? dos_error::NONE : dos_error::ACCESS_DENIED, 0};
}

long HandleTable::read_input(int fd, void* buffer, uint16_t count) {
  // Returns at once, so asking for 0 bytes never waits for a terminal or a pipe.
  if (count == 0) return 0;
  return retry_until_time_up(time_up_, [&] { return static_cast<long>(::read(fd, buffer, count)); });
}

HandleResult HandleTable::read(uint16_t handle, void* buffer, uint16_t count) {
  Entry* e = entry(handle);
  if (!e) return {dos_error::INVALID_HANDLE, 0};
  if (e->mode == AccessMode::WRITE) return {dos_error::ACCESS_DENIED, 0};
  long got = -1;
  switch (e->kind) {
    case Kind::STANDARD_INPUT:
    case Kind::CONSOLE:
      // A prompt still in the buffer has to be visible before the program waits for its answer.
      flush_output();
      got = streams_ ? streams_->read_input(buffer, count) : read_input(STDIN_FILENO, buffer, count);
      break;
    case Kind::NUL:
    // 0 bytes is how DOS reports the end of a file.
    case Kind::UNATTACHED: got = 0; break;
    case Kind::FILE: got = read_input(e->fd, buffer, count); break;
    default: return {dos_error::ACCESS_DENIED, 0};
  }
  if (got < 0) return {dos_error::ACCESS_DENIED, 0};
  return {dos_error::NONE, static_cast<uint32_t>(got)};
}

// Handle 1 or 2, to the streams handed over or the host's. On a terminal
// each write to standard output shows at once (a prompt, a progress line);
// elsewhere stdio's buffer gathers them, flushed before standard input is
// read, before standard error is written, and at the end of the run.
HandleResult HandleTable::write_output(int handle, const void* buffer, uint16_t count) {
  bool written = false;
  if (streams_) written = streams_->write_output(handle, buffer, count);
  else if (handle == 2) written = std::fwrite(buffer, 1, count, stderr) == count;
  else written = std::fwrite(buffer, 1, count, stdout) == count && (!output_to_terminal_ || std::fflush(stdout) == 0);
  if (!written) return {dos_error::ACCESS_DENIED, 0};
  return {dos_error::NONE, count};
}

// What fits of the write, in the quota and on the host's disk, is written;
// a write that begins past the end of the file pays for the gap too.
HandleResult HandleTable::write_file(int fd, const uint8_t* buffer, uint16_t count) {
  struct stat info {};
  off_t position = ::lseek(fd, 0, SEEK_CUR);
  // A FIFO has no position: lseek fails, and the gap counts as 0.
  bool seekable = position >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // With the position at 1000 in a file of 600 bytes the gap is 400; writing 100 bytes then
  // charges 500.
  uint64_t gap = seekable && position > info.st_size ? static_cast<uint64_t>(position - info.st_size) : 0;
  uint64_t fitting = quota_.fitting(gap, count);
  uint32_t written = 0;
  int error = 0;
  // The host may take a part of the data at a time, so the loop goes on until all that fits is
  // written or a call fails.
  while (written < fitting) {
    ssize_t done = retry_until_time_up(time_up_, [&] { return ::write(fd, buffer + written, fitting - written); });
    if (done <= 0) {
      // A write that takes nothing without an error is treated as a full disk; going on could loop
      // forever.
      error = done < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<uint32_t>(done);
  }
  if (written > 0) quota_.charge(gap + written);
  // Nothing clears the flag again, so one cut write marks the whole run.
  if (written < count && (fitting < count || disk_is_full(error))) disk_full_ = true;
  // Some bytes written count as success with a short count, even if an error ended the loop.
  if (written > 0) return {dos_error::NONE, written};
  if (fitting == 0 || disk_is_full(error)) return {dos_error::DISK_FULL, 0};
  return {dos_error::ACCESS_DENIED, 0};
}

HandleResult HandleTable::write(uint16_t handle, const void* buffer, uint16_t count) {
  Entry* e = entry(handle);
  if (!e) return {dos_error::INVALID_HANDLE, 0};
  if (e->kind == Kind::STANDARD_INPUT || e->mode == AccessMode::READ) return {dos_error::ACCESS_DENIED, 0};
  if (count == 0) return {dos_error::NONE, 0};
  switch (e->kind) {
    case Kind::STANDARD_OUTPUT:
    // The console shares the standard output stream and does not look at slot 1, so it still works
    // after the program closes handle 1.
    case Kind::CONSOLE: return write_output(1, buffer, count);
    case Kind::STANDARD_ERROR:
      flush_output();
      return write_output(2, buffer, count);
    case Kind::NUL: return {dos_error::NONE, count};
    case Kind::UNATTACHED: return {dos_error::WRITE_FAULT, 0};
    case Kind::FILE: return write_file(e->fd, static_cast<const uint8_t*>(buffer), count);
    default: return {dos_error::ACCESS_DENIED, 0};
  }
}

HandleResult HandleTable::seek(uint16_t handle, uint8_t origin, int32_t offset, bool& unsupported) {
  unsupported = false;
  Entry* e = entry(handle);
  if (!e) return {dos_error::INVALID_HANDLE, 0};
  if (origin > 2) return {dos_error::INVALID_FUNCTION, 0};
  if (e->kind != Kind::FILE) return {dos_error::NONE, 0};  // devices stay at 0
  struct stat info {};
  int64_t base = 0;
  // An origin of 0 keeps the base at 0; a failing call gives -1, which the check below catches.
  if (origin == 1) base = ::lseek(e->fd, 0, SEEK_CUR);
  if (origin == 2) base = ::fstat(e->fd, &info) == 0 ? info.st_size : -1;
  // 64 bits hold the sum without overflow. In a file of 10 bytes, -4 from the end gives 6; -11
  // gives -1, which is reported as unsupported and leaves the position where it was.
  int64_t target = base + offset;
  if (base < 0 || target < 0 || target > LARGEST_POSITION || ::lseek(e->fd, target, SEEK_SET) < 0) {
    unsupported = true;
    return {dos_error::INVALID_FUNCTION, 0};
  }
  return {dos_error::NONE, static_cast<uint32_t>(target)};
}

void HandleTable::flush_output() {
  if (streams_) streams_->flush();
  else std::fflush(stdout);
}
