// Shows the compiler's console on one of the tool's streams, in one of three
// ways:
//   readable  on a terminal (without --raw): the progress decoded to UTF-8
//             as it arrives, then the message; at the end the English meaning
//             of the message and the source line it is about with a caret
//             under the point, or, for a good build, the progress line
//             cleared;
//   quiet     in a pipe or a file (without --raw): no progress, the message
//             as the compiler's CP866 bytes, then "PATH:LINE:COLUMN: MEANING"
//             in ASCII for the point it is about (no column when unknown),
//             and, as on a terminal, the name looked for when the source
//             cannot be opened;
//   raw       with --raw: the CP866 bytes untouched, as veldrin prints them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// What the display says about the source at the end of a compilation.
struct CompiledSource {
  std::string text;        // the source's bytes ("" when it could not be read)
  std::string path;        // its path as the messages name it
  std::string looked_for;  // the name the compiler opened, as it formed it
  uint32_t column = 0;     // the error's 1-based byte column in its line; 0: not known
};

class ConsoleDisplay {
 public:
  ConsoleDisplay(std::FILE* stream, bool raw);

  bool readable() const { return mode_ == Mode::READABLE; }
  std::FILE* stream() const { return stream_; }

  // A piece of the compiler's console, as it arrives.
  void show(std::string_view piece);
  // After the compiler has ended with `status`.
  void finish(int status, const CompiledSource& source);
  // A line of source text as this display shows it.
  std::string source_text(std::string_view line) const;

 private:
  enum class Mode { READABLE, QUIET, RAW };

  void write(std::string_view bytes);
  void show_new_progress(size_t progress_end);
  void show_new_message(size_t message_start);
  void explain(const CompiledSource& source);
  void place(const CompiledSource& source);

  std::FILE* stream_;
  Mode mode_;
  std::string console_;       // everything the compiler wrote so far
  size_t progress_shown_ = 0;  // bytes of console_ taken as progress
  size_t message_shown_ = 0;   // bytes of console_ up to which the message is shown
};
