// The assembly writer: every byte of NAME.ASM goes through it as lines of an
// eight-character prefix ("@" + five digits + ": " for a labelled line, eight
// blanks otherwise), the text, and CR LF. A line is given whole (emit_line),
// composed in place (open_line, close_line), or, when it may be of any length,
// written in pieces as it is read (begin_long_line and what follows).
//
// A line may be written again over earlier output: seek_output to where it
// began, the new line, seek_output_end (the code generator rewrites its
// placeholders so). The writer knows no instruction: it writes and rewrites
// text. Output positions count the bytes of the file as stored, CR LF
// included. The writer keeps the tail of the output in memory,
// as stored, and hands it to the file in large blocks; a line rewritten in
// that tail costs no file access, one rewritten further back one positioned
// write. Every position it gives and every byte on disk are as if each line
// were written at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "compilation.h"
#include "front/decimal_digits.h"
#include "front/short_copy.h"
#include "front/writer_state.h"



// Starts writing into an already created output, with the writer in its
// initial state.
void start_writing(WriterState& state, DosFile&& output);

// One line; `text` holds no line feed (what the compiler writes never does:
// a string constant ends at its line, an asm line is a long line).
void emit_line(uint16_t label, std::string_view text);

// A line composed in place, straight into the output: open_line writes the
// prefix and gives where the text goes, with room for LINE_ROOM bytes;
// close_line ends the text at `end` with CR LF. Nothing else is written in
// between. The result is that of emit_line with the same text.
char* open_line_slowly(uint16_t label);
void close_line_slowly(char* end);

// "@" and five digits and ": ", or eight blanks.
inline void put_prefix(char* out, uint16_t label) {
  if (label == 0) {
    std::memcpy(out, "        ", LINE_PREFIX);
    return;
  }
  out[0] = '@';
  put_label_digits(out + 1, label);
  out[6] = ':';
  out[7] = ' ';
}

inline char* open_line(uint16_t label) {
  if (writer().tail_used >= writer().open_limit) return open_line_slowly(label);
  char* line = writer().tail + writer().tail_used;
  writer().line_start = line;
  put_prefix(line, label);
  return line + LINE_PREFIX;
}

// Tells the observer of `count` new lines at the end of the output.
void report_lines_written(uint32_t count);

inline void close_line(char* end) {
  end[0] = '\r';
  end[1] = '\n';
  if (writer().line_start == writer().patch_line) return close_line_slowly(end);
  size_t length = static_cast<size_t>(end + 2 - writer().line_start);
  writer().tail_used += length;
  writer().cursor += static_cast<int64_t>(length);
  if (observer() != nullptr) [[unlikely]] report_lines_written(1);
}

// The bytes of an unlabelled line whose text is known when compiling: the
// blank prefix, the text and CR LF, composed by the compiler, so that the
// line is stored with one copy of a constant size.
template <size_t N>
struct FixedLine {
  static constexpr size_t SIZE = LINE_PREFIX + (N - 1) + 2;
  char bytes[SIZE] = {};
  consteval FixedLine(const char (&text)[N]) {
    for (size_t i = 0; i < LINE_PREFIX; ++i) bytes[i] = ' ';
    for (size_t i = 0; i + 1 < N; ++i) {
      if (text[i] == '\n' || text[i] == '\0') throw "a fixed line is one line of text";
      bytes[LINE_PREFIX + i] = text[i];
    }
    bytes[SIZE - 2] = '\r';
    bytes[SIZE - 1] = '\n';
  }
};

// The result of emit_line(0, text) for a line stored as `bytes` (a
// FixedLine's): straight into the tail when the cursor is at the end with
// room, else the general way.
inline void emit_stored_line(const char* bytes, size_t size) {
  if (writer().tail_used < writer().open_limit) [[likely]] {
    copy_short(writer().tail + writer().tail_used, bytes, size);
    writer().tail_used += size;
    writer().cursor += static_cast<int64_t>(size);
    if (observer() != nullptr) [[unlikely]] report_lines_written(1);
    return;
  }
  emit_line(0, std::string_view(bytes + LINE_PREFIX, size - LINE_PREFIX - 2));
}

template <FixedLine LINE>
inline void emit_fixed_line() {
  static_assert(LINE.SIZE <= LINE_BYTES, "a fixed line fits a line composed in place");
  emit_stored_line(LINE.bytes, LINE.SIZE);
}

// A line of any length, written at the end in pieces as its text is read:
// the prefix, the text (a LF in it stored as CR LF), then CR LF. Until
// end_long_line the line is provisional: when the output is closed before,
// the compilation having ended inside the line, it is cut where the line
// began, as if it had never been written.
void begin_long_line(uint16_t label);
void add_to_long_line(std::string_view piece);
void end_long_line();

// Moves to the end of the output and gives that position.
OutputPosition seek_output_end();
// Moves to `position`, counted from the start, to write over earlier output.
void seek_output(OutputPosition position);

// Hands every buffered line to the file; a failure ends the compilation.
void flush_output();
// Writes everything buffered and closes the output, which then replaces
// the old one; false if that failed (a failed write leaves the old output).
bool close_output();
