// Console output of the compiler: messages and the progress display.
// Message texts are UTF-8 in the source and leave here as CP866 bytes; raw
// bytes (file names, line numbers) pass unchanged. On this platform a line end
// on the console is one LF byte. Output normally goes to standard output; a
// caller that runs the compiler in-process may capture it in a string instead.
// Bytes for standard output are gathered in a small buffer of this file and
// reach it at the latest at console_flush, which every way out of the
// compiler calls.
#pragma once

#include <string>
#include <string_view>

#include "text/cp866.h"
#include "text/messages.h"

void console_write_raw(std::string_view bytes);
void console_write_message(Msg id);
void console_write_text(std::string_view utf8);
void console_flush();

// Redirects console output into *sink (nullptr: back to standard output).
void console_capture(std::string* sink);
