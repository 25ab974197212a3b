// The DOS file services on this machine: open for reading, create or
// truncate (also by writing over an old file in place, with the same result),
// read, write, seek to an absolute 32-bit position or to the end, close.
// Nothing else in the toolchain touches the host's file API.
//
// Names are DOS names: "\" and "/" both separate components, and each
// component is matched case-insensitively against the directory on disk (an
// exact match first). A file that is created and has no match gets the name
// as written.
//
// Text mode reads drop every CR and end the data at the first 0x1A byte; text
// mode writes store every LF as CR LF. Binary mode passes bytes unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class FileMode { BINARY, TEXT };
enum class SeekFrom { START, CURRENT, END };

// The host path for a DOS name: each existing component found
// case-insensitively, the rest as written.
std::string resolve_dos_path(const std::string& dos_name);

// True when two DOS names lead to one file: both exist and are the same file
// by device and inode (through a hard or symbolic link too), or they resolve
// to the same host path. A tool checks this before it writes an output over
// what might be its own input.
bool names_same_file(const std::string& dos_a, const std::string& dos_b);

class DosFile {
 public:
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  ~DosFile();

  bool open_read(const std::string& dos_name, FileMode mode);
  // Opens for reading and writing without truncating (DOS open mode 2).
  bool open_read_write(const std::string& dos_name, FileMode mode);
  bool create(const std::string& dos_name, FileMode mode);
  // Creates the file with the same result as `create` once it is closed,
  // but leaves the bytes of an existing file in place until they are
  // written over: close() cuts the file at the end of what was written, and
  // a write that starts past that end cuts the file there first, so a gap
  // reads as zeros. Truncating a large file costs the file system more than
  // writing it again in place. When the file is `source` itself, it is
  // truncated at once, as `create` would. While old bytes remain, a signal
  // that ends the process cuts them first (dos/cut_on_signal.h); when
  // another file holds that guard, this one is truncated at once instead.
  bool create_over(const std::string& dos_name, FileMode mode, const DosFile& source);

  // Text mode: returns 0 only at the end of the data, never for a block that
  // held nothing but CRs. Returns -1 on failure.
  long read(void* buffer, size_t count);
  // Returns the number of caller bytes written (before CR LF expansion);
  // fewer than count, or -1, means the write failed.
  long write(const void* buffer, size_t count);
  // Writes count bytes as they are (no line-end translation, whatever the
  // mode) at `position` from the start, leaving the file position alone.
  // False when the write failed or was short.
  bool write_at(int64_t position, const void* buffer, size_t count);
  // Ends the file after its first `size` bytes; false when that failed.
  bool cut_at(int64_t size);
  // Returns the new position from the start, or -1 on failure.
  int64_t seek(int64_t offset, SeekFrom from);
  // Returns false when closing reported an error.
  bool close();

  bool is_open() const { return fd_ >= 0; }

 private:
  // Opens the host file of a DOS name with open(2)'s `flags`.
  bool open_path(const std::string& dos_name, int flags, FileMode mode);
  size_t text_filter(unsigned char* data, size_t count);
  bool same_file(const DosFile& other) const;
  // For a file opened by create_over: notes `count` bytes written at
  // `position`, or cuts the old bytes before a write that leaves a gap.
  void note_written(int64_t position, size_t count);
  bool cut_old_bytes_before(int64_t position);

  int fd_ = -1;
  FileMode mode_ = FileMode::BINARY;
  bool at_ctrl_z_ = false;  // text mode: a 0x1A was seen, the data have ended
  // create_over: the end of the bytes written so far; old bytes beyond it
  // are cut when the file closes. -1 for any other file.
  int64_t written_end_ = -1;
};
