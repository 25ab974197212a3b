/*
 * Collects the compiler's output in console_ and shows each part of it once, in the form the mode
 * asks for. Every piece is appended first and, except in raw mode, the whole buffer is split
 * again, so progress or a message may arrive in fragments. Two offsets into the buffer record how
 * far each has been handled, and finish uses them to choose the ending.
 */
#include "pipeline/console_display.h"

#include <unistd.h>

#include "console/console_reading.h"
#include "console/source_text.h"
#include "text/cp866.h"
#include "text/messages.h"

namespace {

constexpr std::string_view CLEAR_LINE = "\r\x1b[K";  // to the line's start, then erase it

}  // namespace

ConsoleDisplay::ConsoleDisplay(std::FILE* stream, bool raw)
    : stream_(stream), mode_(raw ? Mode::RAW : ::isatty(fileno(stream)) ? Mode::READABLE : Mode::QUIET) {}

void ConsoleDisplay::write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream_);
  // Progress has no line end of its own to push it out, so each write is flushed.
  std::fflush(stream_);
}

void ConsoleDisplay::show(std::string_view piece) {
  console_.append(piece);
  if (mode_ == Mode::RAW) return write(piece);
  ConsoleParts parts = split_console(console_, progress_shown_);
  show_new_progress(parts.progress_end);
  if (parts.message_start != std::string_view::npos) show_new_message(parts.message_start);
}

void ConsoleDisplay::show_new_progress(size_t progress_end) {
  if (mode_ == Mode::READABLE && progress_end > progress_shown_)
    write(decode_cp866(std::string_view(console_).substr(progress_shown_, progress_end - progress_shown_)));
  // The offset moves on in quiet mode too, where nothing is written, so that the next split starts
  // from the same state in both modes.
  progress_shown_ = progress_end;
}

// The line end between the progress and the message is held back until the
// message comes, so that a good build can clear its progress line.
void ConsoleDisplay::show_new_message(size_t message_start) {
  // If the message starts at byte 20 and 30 bytes are in, bytes 20 to 29 are shown and
  // message_shown_ becomes 30; the next piece is then shown from byte 30.
  size_t from = std::max(message_shown_, message_start);
  if (console_.size() <= from) return;
  if (message_shown_ == 0 && message_start > 0 && mode_ == Mode::READABLE) write("\n");
  std::string_view bytes = std::string_view(console_).substr(from);
  if (mode_ == Mode::READABLE) {
    write(decode_cp866(bytes));
  } else {
    write(bytes);
  }
  message_shown_ = console_.size();
}

void ConsoleDisplay::finish(int status, const CompiledSource& source) {
  if (mode_ == Mode::RAW) return;
  if (mode_ == Mode::QUIET) return place(source);
  if (message_shown_ > 0) return explain(source);
  // Reached only when no message was shown: a failed build keeps its progress and moves to a new
  // line.
  if (progress_shown_ > 0) write(status == 0 ? CLEAR_LINE : "\n");
}

namespace {

// The sentence on a source that could not be opened, or "".
std::string missing_source(const ConsoleReading& reading, const CompiledSource& source) {
  // Entries are compared by address, not by their text.
  if (reading.message != &message_entry(Msg::CANNOT_OPEN) || source.looked_for.empty()) return "";
  return "The compiler looked for " + source.looked_for + ", in any letter case, and found no such file.\n";
}

}  // namespace

void ConsoleDisplay::explain(const CompiledSource& source) {
  write(console_explanation(console_, source.text, source.path, source.column) +
        missing_source(read_console(console_), source));
}

void ConsoleDisplay::place(const CompiledSource& source) {
  ConsoleReading reading = read_console(console_);
  if (!reading.message) return;
  // The place must begin its own line, so a line end is added when the console did not finish with
  // one.
  std::string text = console_.ends_with('\n') ? "" : "\n";
  if (reading.line > 0)
    text += error_place(source.path, reading.line, source.column) + " " + reading.message->english + "\n";
  write(text + missing_source(reading, source));
}

std::string ConsoleDisplay::source_text(std::string_view line) const {
  return readable() ? displayed_source_line(line) : std::string(line);
}
