// The guest's one drive: a host folder, held by its descriptor, beneath
// which every file a program opens or creates is found. Nothing above the
// root is reached, whatever the name (dos_names.h has taken "..", drive
// letters and separators apart already):
//  - ".." above the root is a path that does not exist (error 3);
//  - each directory is entered by its descriptor, never by a host path,
//    and symbolic links are not followed anywhere: a link as a directory
//    gives error 3, as the file opened or created error 5 (so nothing is
//    created at a link's target, dangling or not);
//  - the last step is opened beneath the root's descriptor by openat2 with
//    RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS where the kernel has it, and
//    relative to the directory's descriptor with O_NOFOLLOW elsewhere;
//  - only plain files and FIFOs open; a directory, a device node or a
//    socket gives error 5.
// Each component is matched in its directory without regard to ASCII case
// (an entry spelt as DOS spells it first); a file created where none
// matches gets the upper-case 8.3 name.
#pragma once

#include <cstdint>
#include <string>

#include "dosrun/blocking_calls.h"
#include "dosrun/dos_names.h"

enum class OpenIntent { READ, WRITE, READ_WRITE, CREATE };

struct OpenedFile {
  uint16_t error = 0;  // a DOS error code, or 0 and `fd` open
  int fd = -1;
  bool added = false;  // CREATE made a file where there was none
};

class SandboxRoot {
 public:
  SandboxRoot() = default;
  SandboxRoot(const SandboxRoot&) = delete;
  SandboxRoot& operator=(const SandboxRoot&) = delete;
  ~SandboxRoot();

  // Takes `folder` as the root; false (errno set) when it does not open as
  // a folder.
  bool hold(const std::string& folder);

  // Opens the file `path` names (not a device) for `intent`; CREATE makes
  // it (unless `may_add` is false: error 5, as in a full directory) or
  // empties it, for reading and writing. A wait (a FIFO) ends when the time
  // is up, with error 5.
  OpenedFile open(const DosPath& path, OpenIntent intent, bool may_add, const TimeUp& time_up) const;

  // 0 when the directories of `path` lead to a directory beneath the root
  // (as a device in a directory needs), else error 3.
  uint16_t find_directory(const DosPath& path) const;

 private:
  int root_ = -1;
};
