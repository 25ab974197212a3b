// The DOS file services on this machine: open for reading, create or
// truncate, create a replacement (written under a temporary name and put in
// place of the old file when closed), read, write, seek from the start, the
// current position or the end (to a position below 2 GB), close. The
// compiler reaches its files only through it, and most tools open the files
// they are given with it; their own files (work directories, tool
// locations, the playground engine's scratch files, dosrun's sandbox) use
// the host's file API directly.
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
#include <string_view>
#include <vector>

enum class FileMode { BINARY, TEXT };
enum class SeekFrom { START, CURRENT, END };

// The host path for a DOS name: each existing component found
// case-insensitively, the rest as written.
std::string resolve_dos_path(const std::string& dos_name);

// Every entry that the last component of a DOS name matches without regard
// to case, as host paths (the directory resolved as above), in name order.
// More than one means that names differing only in case stand side by side.
std::vector<std::string> dos_name_matches(const std::string& dos_name);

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
  // Creates a new file beside `dos_name`, under a temporary name in the
  // same folder, and leaves the named file as it is: close() renames the new
  // file over it once every byte is written, so a reader, a kill at any
  // moment or a full disk finds the old file whole or the new one whole,
  // never a mix or a cut file under the name. The new file is removed
  // instead when a write or the close failed, by discard(), by the
  // destructor of a file never closed, and by a signal that ends the process
  // (dos/remove_on_signal.h). Fails as `create` would when the named file
  // cannot be written (a directory, a file without write permission); a
  // symbolic link is followed, so its target is replaced. A name that is no
  // regular file (a device such as /dev/null, a FIFO) is never replaced: it
  // is opened and written as `create` does.
  bool create_replacing(const std::string& dos_name, FileMode mode);
  // A file from create_replacing: closes and removes it, leaving the named
  // file as it was. Any other file is just closed.
  void discard();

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
  // Returns the new position from the start, or -1 on failure; a position
  // of 2 GB or more is a failure that leaves the file where it was.
  int64_t seek(int64_t offset, SeekFrom from);
  // Returns false when closing reported an error; for a file from
  // create_replacing, also when it could not be renamed into place.
  bool close();

  bool is_open() const { return fd_ >= 0; }

 private:
  // Opens the host file of a DOS name with open(2)'s `flags`.
  bool open_path(const std::string& dos_name, int flags, FileMode mode);
  // For a file from create_replacing: renames it into place (false when
  // that failed), or removes it; then ends the signal guard.
  bool finish_replacement(bool keep);

  int fd_ = -1;
  FileMode mode_ = FileMode::BINARY;
  bool at_ctrl_z_ = false;  // text mode: a 0x1A was seen, the data have ended
  // create_replacing: the host path it replaces and its own temporary
  // path (both empty for any other file), and whether it holds the signal
  // guard; a failed write marks it, so that close() does not rename it.
  std::string replaced_path_;
  std::string temporary_path_;
  bool guarded_ = false;
  bool write_failed_ = false;
};

// Text mode's reading rule on a block in place: drops every CR of the
// `count` bytes at `data` and cuts the block at its first 0x1A, setting
// `ended` when it met one (the data end there for good). Gives the bytes kept.
size_t filter_text_block(unsigned char* data, size_t count, bool& ended);

// Writes `bytes` as the whole new contents of `dos_name` through
// create_replacing: the file holds its old contents or all of `bytes`, never
// part. False when it could not be created, written or renamed into place
// (the old file is then as it was).
bool write_file_atomically(const std::string& dos_name, std::string_view bytes);
