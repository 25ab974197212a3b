// The state of the assembly writer (front/writer.h): the output file, the
// tail of the output kept in memory and the cursor. One lives in each
// Compilation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/dos_file.h"

// A byte position in the output file, counted from its start.
using OutputPosition = int64_t;

// Bytes of the output's tail kept in memory. When it is full, all but its
// last WRITER_KEPT_BYTES go to the file, so at least those can still be
// patched in memory.
constexpr size_t WRITER_BUFFER_SIZE = 256 * 1024;
constexpr size_t WRITER_KEPT_BYTES = 64 * 1024;

// The text of a line composed in place has room for LINE_ROOM bytes.
constexpr size_t LINE_ROOM = 128;
constexpr size_t LINE_PREFIX = 8;
constexpr size_t LINE_BYTES = LINE_PREFIX + LINE_ROOM + 2;

struct WriterState {
  DosFile output;
  char tail[WRITER_BUFFER_SIZE];
  size_t tail_used = 0;        // bytes of `tail` in use; they end the file
  int64_t tail_start = 0;      // file position of tail[0]; the file holds all before it
  int64_t cursor = 0;          // where the next line goes: the end, or a patch site
  // open_line composes in the tail while tail_used is below this: room for
  // a line when the cursor is at the end, 0 when it is elsewhere. The
  // writer's slow paths, which move the cursor, set it again.
  size_t open_limit = WRITER_BUFFER_SIZE - LINE_BYTES + 1;
  char* line_start = nullptr;  // the line being composed: in `tail`, or in `patch_line`
  int64_t long_line_start = -1;  // a line written in pieces and not ended: where it began
  char patch_line[LINE_BYTES]; // a line composed to be written over earlier output
  uint32_t lines_written = 0;  // lines ended at the end of the output, counted for an observer
};
