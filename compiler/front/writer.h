// The assembly writer: every byte of NAME.ASM goes through emit_line, one
// whole line at a time: an eight-character prefix ("@" + five digits + ": "
// for a labelled line, eight blanks otherwise), the text, and CR LF.
//
// A line whose number is known only later is written with the placeholder
// "00000" at a position taken from seek_output(0) and rewritten in place
// later (see PatchSite). Output positions count the bytes of the file as
// stored, CR LF included. The writer buffers lines in memory; every position
// it gives and every byte on disk are as if each line were written at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "front/dos_file.h"

constexpr uint16_t ENTRY_LABEL = 1;
constexpr uint16_t STRING_POOL_LABEL = 65535;
constexpr const char* LABEL_PLACEHOLDER = "00000";

struct WriterState {
  DosFile output;
  uint16_t label_counter = 1;  // the next free label
  std::string pending;         // lines not yet handed to the file, LF line ends
  int64_t pending_start = 0;   // file position where `pending` begins
  int64_t pending_bytes = 0;   // size of `pending` as stored (each LF as CR LF)
  bool patching = false;       // the file position is inside the file, not at its end
};

extern WriterState writer;

// Puts the writer into its initial state around an already created output.
void reset_writer(DosFile&& output);

void emit_line(uint16_t label, std::string_view text);
// "jmp     @" with the label in five digits ("00000" for 0); then moves to the
// end of the file and gives that position.
int64_t emit_jump(uint16_t label);
// 0 moves to the end of the file; any other position is counted from the
// start. Gives the new position.
int64_t seek_output(int64_t position);

// The digits of value with zeros in front up to `width` digits. The text is
// valid until the next call.
const char* decimal_text(uint16_t value, int width);

// Increases label_counter after its current value has been used as a label.
// A new label must never be 65535, the label of the string constants: the
// compilation ends with "Слишком много меток" instead.
void increase_label_counter();

// Hands every buffered line to the file; a failure ends the compilation.
void flush_output();
// Writes everything buffered and closes the output; false if that failed.
bool close_output();

// A line written with the placeholder and rewritten later in place.
struct PatchSite {
  int64_t position = 0;
};
// Remembers where the next line will start.
PatchSite mark_patch_site();
// Rewrites the jump at `site` to `label`, then returns to the end of the file.
void patch_jump(PatchSite site, uint16_t label);
