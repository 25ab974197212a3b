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

// True when open_line takes its fast path, the cursor being at the end with
// room for a line: a caller may test it first to keep the slow path, and
// the registers it needs, out of line.
inline bool line_opens_at_end() { return writer().tail_used < writer().open_limit; }

inline char* open_line(uint16_t label) {
  if (!line_opens_at_end()) return open_line_slowly(label);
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

// An unlabelled line as it is stored: the blank prefix, the text and CR LF,
// composed by the compiler and padded to STORED_LINE_BYTES, so that it is
// copied whole with fixed-size moves (the tail has room for a line composed
// in place) and then counted by its size. An empty text stands for no line
// (in a table of lines).
constexpr size_t STORED_LINE_BYTES = 32;

struct StoredLine {
  char bytes[STORED_LINE_BYTES] = {};
  uint8_t size = 0;
  constexpr StoredLine() = default;
  consteval StoredLine(std::string_view text) {
    if (text.empty()) return;
    if (LINE_PREFIX + text.size() + 2 > STORED_LINE_BYTES) throw "a stored line is short";
    for (size_t i = 0; i < LINE_PREFIX; ++i) bytes[i] = ' ';
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' || text[i] == '\0') throw "a stored line is one line of text";
      bytes[LINE_PREFIX + i] = text[i];
    }
    size = static_cast<uint8_t>(LINE_PREFIX + text.size() + 2);
    bytes[size - 2] = '\r';
    bytes[size - 1] = '\n';
  }
  template <size_t N>
  consteval StoredLine(const char (&text)[N]) : StoredLine(std::string_view(text, N - 1)) {}
  constexpr bool empty() const { return size == 0; }
};

// The result of emit_line(0, the line's text): straight into the tail when
// a line opens at the end (line_opens_at_end), else the general way.
inline void emit_stored_line(const StoredLine& line) {
  static_assert(STORED_LINE_BYTES <= LINE_BYTES, "a stored line is copied whole into the room of a line");
  if (line_opens_at_end()) [[likely]] {
    std::memcpy(writer().tail + writer().tail_used, line.bytes, STORED_LINE_BYTES);
    writer().tail_used += line.size;
    writer().cursor += static_cast<int64_t>(line.size);
    if (observer() != nullptr) [[unlikely]] report_lines_written(1);
    return;
  }
  emit_line(0, std::string_view(line.bytes + LINE_PREFIX, line.size - LINE_PREFIX - 2));
}

// A line whose text is known when compiling.
template <StoredLine LINE>
inline void emit_fixed_line() {
  static_assert(!LINE.empty(), "a fixed line has a text");
  emit_stored_line(LINE);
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
