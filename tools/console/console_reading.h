// Reading the compiler's console. The compiler prints, in CP866, its
// progress ("\rNAME.VLD(12)" for each line passed), then either a line end
// (compiled) or a line end and the message of the first error; a source that
// cannot be opened gives its message alone. This finds the message in the one
// message table and the source line it is about, and composes the readable
// form that the tools show on a terminal: the console as UTF-8, the message's
// English meaning, and the source line as "PATH:12: text" for editors.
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

// The lines shown after the decoded console (UTF-8, each ending in "\n"): a
// line end when the console lacks its last one, the message's English
// meaning, then "PATH:LINE: " and that line of `source`. Empty when the
// console ends in no message. The source line is decoded from CP866, the
// code page of the compiler and of the programs it compiles.
std::string console_explanation(std::string_view console, std::string_view source, std::string_view source_path);

// The console decoded from CP866, followed by its explanation.
std::string readable_console(std::string_view console, std::string_view source, std::string_view source_path);
