// Reading the compiler's console. The compiler prints, in CP866, its
// progress ("\rNAME.VLD(12)" for each line passed), then either a line end
// (compiled) or a line end and the message of the first error; a source that
// cannot be opened gives its message alone. This splits the progress from
// the message, finds the message in the one message table and the source
// line it is about, and composes the readable form that the tools show on a
// terminal: the console as UTF-8, the message's English meaning, the source
// line as "PATH:12: text" for editors (shown as console/source_text.h shows
// it), and what the source's bytes may have to do with the message.
//
// Pure text in, text out: no files, processes or terminals here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/messages.h"

struct ConsoleReading {
  const MessageEntry* message = nullptr;  // the message the console ends with, if any
  int64_t line = 0;  // the line of a compilation error; 0 when the message names no line
};

ConsoleReading read_console(std::string_view console);

// Where the progress ends and the message begins, as far as `console` has
// come: the progress is console[0, progress_end) (a run of "\rNAME(N)"
// pieces; nothing when the console begins otherwise), and the message
// begins at message_start, behind the progress's line end, or npos while
// that line end has not come. `progress_known` is a progress_end that an
// earlier call gave for the start of the same console: the line end is
// looked for from there on, so that a console read as it grows is scanned
// once.
struct ConsoleParts {
  size_t progress_end;
  size_t message_start;
};
ConsoleParts split_console(std::string_view console, size_t progress_known = 0);

// "PATH:LINE:" or, when the column is known (above 0), "PATH:LINE:COLUMN:".
std::string error_place(std::string_view source_path, int line, uint32_t column);

// The lines shown after the decoded console (UTF-8, each ending in "\n"): a
// line end when the console lacks its last one, the message's English
// meaning, then error_place and that line of `source` (a window of it when
// it is long), with a caret under the error's point below it when `column`
// (the compiler's 1-based byte column, 0 for none) is known, then the notes
// on the source's bytes. Empty when the console ends in no message.
std::string console_explanation(std::string_view console, std::string_view source, std::string_view source_path,
                                uint32_t column = 0);

// The console decoded from CP866, followed by its explanation.
std::string readable_console(std::string_view console, std::string_view source, std::string_view source_path);
