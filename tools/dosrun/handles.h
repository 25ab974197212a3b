// The program's file handles, as DOS numbers them: 0 standard input, 1
// standard output, 2 standard error (the host's streams; input only, output
// only, output only), 3 and 4 never open, files from 5 up to 19. Files are
// opened through the DOS file layer in binary mode and keep the access mode
// they were opened with. The standard streams are the host's unless the
// host hands others (set_streams). Every operation gives a DOS error code (0 for
// success) in the way int 21h reports it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dos/dos_file.h"
#include "dosrun/standard_streams.h"

namespace dos_error {
constexpr uint16_t NONE = 0;
constexpr uint16_t INVALID_FUNCTION = 1;
constexpr uint16_t FILE_NOT_FOUND = 2;
constexpr uint16_t PATH_NOT_FOUND = 3;
constexpr uint16_t TOO_MANY_OPEN_FILES = 4;
constexpr uint16_t ACCESS_DENIED = 5;
constexpr uint16_t INVALID_HANDLE = 6;
constexpr uint16_t INVALID_ACCESS_MODE = 12;
}  // namespace dos_error

enum class AccessMode { READ = 0, WRITE = 1, READ_WRITE = 2 };

struct HandleResult {
  uint16_t error = dos_error::NONE;
  uint32_t value = 0;  // the new handle, the byte count or the position
};

class HandleTable {
 public:
  static constexpr int HANDLE_COUNT = 20;
  static constexpr int FIRST_FILE_HANDLE = 5;

  HandleTable();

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

  // Standard output is buffered unless it is a terminal; this writes out
  // what is pending.
  void flush_output();

  // Handles 0, 1 and 2 lead to `streams` from now on (nullptr: the host's).
  void set_streams(StandardStreams* streams) { streams_ = streams; }

 private:
  enum class Kind { CLOSED, STANDARD_INPUT, STANDARD_OUTPUT, STANDARD_ERROR, FILE };
  struct Entry {
    Kind kind = Kind::CLOSED;
    AccessMode mode = AccessMode::READ;
    DosFile file;
  };

  Entry* entry(uint16_t handle);
  int free_handle() const;
  HandleResult install(DosFile file, AccessMode mode);

  std::array<Entry, HANDLE_COUNT> entries_;
  bool output_to_terminal_;
  StandardStreams* streams_ = nullptr;
};
