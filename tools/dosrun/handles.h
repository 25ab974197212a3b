// The program's file handles, as DOS numbers them: 0 standard input, 1
// standard output, 2 standard error (the host's streams; input only, output
// only, output only), 3 and 4 never open, files and devices from 5 up to
// 19. Files are found beneath the sandbox's root (sandbox_root.h) by their
// DOS names (dos_names.h) and keep the access mode they were opened with;
// the devices are the console, NUL and the ones with nothing attached.
// Writes to files count against the disk quota: a write that does not fit,
// in the quota or on the host's disk, writes what fits and answers with
// that short count; one that writes nothing answers "disk full". Every
// operation gives a DOS error code (0 for success) in the way int 21h
// reports it. The standard streams are the host's unless the host hands
// others (set_streams). A call that waits (a FIFO, a terminal, a pipe) gives up when
// the run's time is up.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dosrun/blocking_calls.h"
#include "dosrun/disk_quota.h"
#include "dosrun/dos_errors.h"
#include "dosrun/dos_names.h"
#include "dosrun/sandbox_root.h"
#include "dosrun/standard_streams.h"

enum class AccessMode { READ = 0, WRITE = 1, READ_WRITE = 2 };

struct HandleResult {
  uint16_t error = dos_error::NONE;
  uint32_t value = 0;  // the new handle, the byte count or the position
};

class HandleTable {
 public:
  static constexpr int HANDLE_COUNT = 20;
  static constexpr int FIRST_FILE_HANDLE = 5;

  HandleTable(const SandboxRoot& root, DiskQuota& quota, const TimeUp& time_up);
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;
  ~HandleTable();

  HandleResult create(const std::string& dos_name);
  HandleResult open(const std::string& dos_name, uint8_t access_byte);
  HandleResult close(uint16_t handle);
  HandleResult read(uint16_t handle, void* buffer, uint16_t count);
  HandleResult write(uint16_t handle, const void* buffer, uint16_t count);
  // `origin` 0 start, 1 current, 2 end. A position the host cannot take
  // (before the start of the file, beyond 2 GB) is reported by `unsupported`.
  HandleResult seek(uint16_t handle, uint8_t origin, int32_t offset, bool& unsupported);

  bool is_file(uint16_t handle) const {
    return handle < HANDLE_COUNT && entries_[handle].kind == Kind::FILE;
  }

  // Whether a write was cut or refused because the drive was full.
  bool disk_full() const { return disk_full_; }

  // Standard output is buffered unless it is a terminal; this writes out
  // what is pending.
  void flush_output();

  // Handles 0, 1 and 2 (and the console) lead to `streams` from now on
  // (nullptr: the host's).
  void set_streams(StandardStreams* streams) { streams_ = streams; }

 private:
  enum class Kind { CLOSED, STANDARD_INPUT, STANDARD_OUTPUT, STANDARD_ERROR, CONSOLE, NUL, UNATTACHED, FILE };
  struct Entry {
    Kind kind = Kind::CLOSED;
    AccessMode mode = AccessMode::READ;
    int fd = -1;  // FILE
  };

  Entry* entry(uint16_t handle);
  int free_handle() const;
  HandleResult install(Kind kind, AccessMode mode, int fd);
  HandleResult open_named(const std::string& dos_name, OpenIntent intent, AccessMode mode);
  long read_input(int fd, void* buffer, uint16_t count);
  HandleResult write_output(int handle, const void* buffer, uint16_t count);
  HandleResult write_file(int fd, const uint8_t* buffer, uint16_t count);

  const SandboxRoot& root_;
  DiskQuota& quota_;
  const TimeUp& time_up_;
  std::array<Entry, HANDLE_COUNT> entries_;
  bool output_to_terminal_;
  bool disk_full_ = false;
  StandardStreams* streams_ = nullptr;
};
