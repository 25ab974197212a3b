// The source reader and lexer. Characters come through a 64 KB buffer
// with every CR removed and the data ending at the first 0x1A byte; at the
// end peek_char gives END_OF_DATA for good. next_token groups characters into
// tokens: a number, an identifier, one of "!=" "<=" ">=", or any other single
// character; it scans the block in place by a table of character classes.
// White space and comments (nested block comments, line comments) are
// skipped; every LF passed is counted and shown as the progress text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "dos/dos_file.h"
#include "front/file_names.h"
#include "text/messages.h"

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

// Bytes past the data of a block: the first is always END_OF_DATA, which no
// character class accepts, so a scan stops at the block's end by itself;
// the rest let a short token be copied in one fixed-size move.
constexpr int READ_BUFFER_SLACK = 16;

// The lexer's state: the current token, the one push-back, and the block
// of source it scans.
struct ReaderState {
  Token token;               // the current token, which the parser passes down
  bool pushed_back = false;  // the next next_token gives `token` again
  DosFile source;
  unsigned char read_buffer[READ_BUFFER_SIZE + READ_BUFFER_SLACK];
  int read_pos = 0;
  int read_count = 0;
  uint64_t line_number = 1;  // counts every line of any source, never wrapping
  // Source offsets (bytes as read, CRs dropped): of read_buffer[0], of the
  // current line's first byte, and of the first byte of the token in hand.
  int64_t block_start = 0;
  int64_t line_start = 0;
  int64_t token_start = 0;
  // "\r" NAME "(", the line number (at most 20 digits) and ")".
  char progress_text[1 + MODULE_NAME_LENGTH + 1 + 20 + 1] = {};
  int progress_head = 0;
};

extern ReaderState reader;

// Initial state for a freshly opened source; the module name, as
// form_file_names gives it, heads the progress text.
void reset_reader(DosFile&& source, std::string_view module_name);

unsigned char refill_and_peek();

inline unsigned char peek_char() {
  if (reader.read_pos < reader.read_count) return reader.read_buffer[reader.read_pos];
  return refill_and_peek();
}

inline void advance_char() { ++reader.read_pos; }

// Reads the next token into `token` (the parser's is reader.token) and
// gives it; after push_back_token, gives `token` once more as it is.
Token& next_token(Token& token);
void push_back_token();

// The 1-based column in the current line where an error is found: of the
// token in hand when it starts on that line, else of the next byte to read.
uint32_t error_column();

// Literals, lexed here for every caller. A character literal, a string and
// the rest of an asm line are raw source bytes read straight after their
// opening token, so blanks and comment markers in them are ordinary
// characters; the reader drops every CR, so a line ends at its LF.
//
// "'" CHAR "'" with the opening quote in hand: gives CHAR, any byte;
// "Пpопущена кавычка" without the closing quote.
unsigned char read_character_literal();
// "#" NUMBER with "#" in hand: reads NUMBER into token and gives the code,
// 0 to 255 ("Константа слишком велика" above).
uint16_t read_character_code(Token& token);
// The value of the NUMBER in token, 0 to 65535 ("Ошибка в константе" for
// a token of other characters, "Константа слишком велика" above).
uint16_t read_number_value(const Token& token);
// '"' TEXT '"' with the opening quote in hand: stores the bytes of TEXT at
// `out` and gives their count. Ends the compilation with `when_full` when
// more than `room` bytes are needed (the closing quote counts), with
// "Пpопущена двойная кавычка" at a line end, with "Конец файла" at the end
// of the data.
size_t read_string_literal(unsigned char* out, size_t room, Msg when_full);
// The rest of the line, without its leading blanks and TABs and without
// the line end ("Конец файла" when the data end first), handed to `put` in
// pieces as the blocks are read: a line of any length needs no memory.
void read_rest_of_line(void (*put)(std::string_view piece));

inline bool is_digit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10u; }
bool is_name_start(unsigned char c);  // an ASCII letter or "_"
bool is_name_char(unsigned char c);   // a letter, "_" or a digit
