/*
 * Every fatal path encodes its text to CP866 first, then goes through end_with_message, which
 * writes it raw.
 */
#include "front/diagnostics.h"

#include <string>

#include "front/console.h"
#include "front/reader.h"
#include "front/writer.h"

namespace {

[[noreturn]] void end_with_message(const std::string& cp866_text) {
  // The progress text leaves the cursor on its line, so the message needs a new one.
  console_write_raw("\n");
  console_write_raw(cp866_text);
  console_flush();
  close_output();
  reader.source.close();
  throw CompilerExit{2};
}

}  // namespace

void fatal_error(Msg id) { end_with_message(encode_cp866(message_text(id))); }

void fatal_error_text(std::string_view utf8) { end_with_message(encode_cp866(utf8)); }

void refuse_without_code() { fatal_error(Msg::INTERNAL_ERROR); }

void internal_error() { fatal_error(Msg::INTERNAL_ERROR); }
