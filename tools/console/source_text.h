// How the tools show a line of a Veldrin source and what they say about the
// source's bytes. The compiler takes a source as bytes: ASCII for the
// language, any byte in strings and comments, LF (or CR LF) ending a line.
// An echoed line is shown as UTF-8 when its bytes are valid UTF-8, else read
// as CP866, the compiler's code page; a long line is shown as a window
// around the point it is about. Two things in a source's bytes that the
// compiler reads otherwise than a user expects are explained: a UTF-8
// byte-order mark at the start (text to the compiler) and line ends of CR
// alone (no line end to it).
//
// Pure text in, text out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

bool is_valid_utf8(std::string_view bytes);

// `line` as UTF-8 for a display.
std::string displayed_source_line(std::string_view line);

// The widest line shown whole, in characters; a longer one is cut.
constexpr size_t SHOWN_LINE_WIDTH = 100;

// A window of `line` (already UTF-8) of at most SHOWN_LINE_WIDTH characters
// around character `column` (1 is the first; 0 for none: the window is the
// line's start), with "..." where it was cut. `column_shown` gives where
// the point is within the window (1-based).
struct LineWindow {
  std::string text;
  size_t column_shown = 0;
};
LineWindow window_around(std::string_view line, size_t column);

// The number of characters of UTF-8 `text` before its byte `offset`.
size_t characters_before(std::string_view text, size_t offset);

// The character column in displayed_source_line(line) of the byte column
// `column` of `line` (both 1-based; 0 stays 0).
size_t shown_column(std::string_view line, size_t column);

// Sentences about the source's bytes that explain a message the compiler
// gave for them, each ending in "\n"; empty when there is nothing to say.
std::vector<std::string> source_byte_notes(std::string_view source);
