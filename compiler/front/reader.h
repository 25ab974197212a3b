// The source reader and lexer. Characters come through a 64 KB buffer
// with every CR removed and the data ending at the first 0x1A byte; at the
// end peek_char gives END_OF_DATA for good. next_token groups characters into
// tokens: a number, an identifier, one of "!=" "<=" ">=", or any other single
// character. White space and comments (nested block comments, line comments)
// are skipped; every LF passed is counted and shown as the progress text.
#pragma once

#include <cstdint>
#include <cstring>

#include "dos/dos_file.h"

constexpr int READ_BUFFER_SIZE = 64 * 1024;
constexpr int TOKEN_MAX = 63;
constexpr unsigned char END_OF_DATA = 0x1A;

// A token: a NUL-terminated text in a buffer the caller owns.
struct Token {
  char text[TOKEN_MAX + 1] = {};
  // An inline comparison: callers compare with short literal words, which
  // the compiler then checks a few bytes at a time.
  bool is(const char* word) const {
    size_t i = 0;
    for (; word[i] != '\0'; ++i) {
      if (text[i] != word[i]) return false;
    }
    return text[i] == '\0';
  }
  char first() const { return text[0]; }
};

struct ReaderState {
  DosFile source;
  unsigned char read_buffer[READ_BUFFER_SIZE];
  int read_pos = 0;
  int read_count = 0;
  bool pushed_back = false;
  uint16_t line_number = 1;
  char module_name[14] = {};
};

extern ReaderState reader;

// Initial state for a freshly opened source.
void reset_reader(DosFile&& source, const char* module_name);

unsigned char refill_and_peek();

inline unsigned char peek_char() {
  if (reader.read_pos < reader.read_count) return reader.read_buffer[reader.read_pos];
  return refill_and_peek();
}

inline void advance_char() { ++reader.read_pos; }

Token& next_token(Token& token);
void push_back_token();

bool is_digit(unsigned char c);
bool is_name_start(unsigned char c);  // an ASCII letter or "_"
bool is_name_char(unsigned char c);   // a letter, "_" or a digit
