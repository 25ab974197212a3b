/*
 * Funnels the error functions into one exit that reports, closes both files and throws.
 */
#include "front/diagnostics.h"

#include <string>

#include "compilation.h"
#include "front/console.h"
#include "front/reader.h"
#include "front/writer.h"

namespace {

[[noreturn]] void end_with_message(std::string_view subject, Msg id) {
  console_write_raw("\n");
  // Subject and text are joined as UTF-8, then converted together.
  console_write_text(std::string(subject) + message_text(id));
  // Flushed before the throw, as the message may still sit in the pending buffer.
  console_flush();
  close_output();
  reader().source.close();
  throw CompilerExit{2, id, std::string(subject)};
}

}  // namespace

void fatal_error(Msg id) { end_with_message("", id); }

void fatal_error_about(std::string_view subject, Msg id) { end_with_message(subject, id); }

void refuse_without_code() { fatal_error(Msg::INTERNAL_ERROR); }

void internal_error() { fatal_error(Msg::INTERNAL_ERROR); }
