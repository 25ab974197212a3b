// Shows the compiler's console on one of the tool's streams. On a terminal
// (and without --raw) it is shown readable: decoded to UTF-8 as it arrives,
// and at the end followed by the English meaning of the message and the
// source line it is about. Otherwise the CP866 bytes pass untouched.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class ConsoleDisplay {
 public:
  ConsoleDisplay(std::FILE* stream, bool raw);

  bool readable() const { return readable_; }
  std::FILE* stream() const { return stream_; }

  // A piece of the compiler's console, as it arrives.
  void show(std::string_view piece);
  // After the compiler has ended: the explanation of its last message.
  void finish(std::string_view source, std::string_view source_path);
  // A line of source text as this display shows it.
  std::string source_text(std::string_view line) const;

 private:
  std::FILE* stream_;
  bool readable_;
  std::string console_;  // everything shown so far, as the compiler wrote it
};
