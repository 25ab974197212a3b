// The state of the source reader (front/reader.h): the token in hand, its
// one push-back, the block of source being scanned, the line count and the
// progress text. One lives in each Compilation.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "dos/dos_file.h"
#include "front/console_state.h"
#include "front/file_names.h"

constexpr int READ_BUFFER_SIZE = 64 * 1024;
constexpr int TOKEN_MAX = 63;
constexpr unsigned char END_OF_DATA = 0x1A;

// A token: a NUL-terminated text in a buffer the caller owns. A text
// shorter than TOKEN_KEY_BYTES is padded with NULs to that length, so that
// it can be compared with a word, or taken as a name's key, a machine word
// at a time.
constexpr size_t TOKEN_KEY_BYTES = 16;

// A machine word holding `c` as its byte at `place` (below 8) in memory
// and zeros elsewhere: the words of a padded text are made of such bytes.
constexpr uint64_t word_with_byte(unsigned char c, size_t place) {
  unsigned shift = std::endian::native == std::endian::little ? 8 * place : 56 - 8 * place;
  return static_cast<uint64_t>(c) << shift;
}

// The first machine word of the padded text of `word`, of at most seven
// characters, as a table keeps it: a token's text is that word when its
// first word is the key (Token::has_short_word_key), the NUL after the
// word's characters included.
constexpr uint64_t short_word_key(const char* word) {
  uint64_t key = 0;
  for (size_t i = 0; i < 7 && word[i] != '\0'; ++i) key |= word_with_byte(static_cast<unsigned char>(word[i]), i);
  return key;
}

// A word of at most seven characters given by a literal, kept as its key,
// so that a token is compared with it by one compare (Token::is_word).
struct ShortWord {
  uint64_t key;
  template <size_t N>
  consteval ShortWord(const char (&word)[N]) : key(short_word_key(word)) {
    static_assert(N <= 8, "a short word has at most 7 characters");
  }
};

struct Token {
  alignas(TOKEN_KEY_BYTES) char text[TOKEN_MAX + 1] = {};
  // Compares with a literal word: the first one or two machine words of
  // the padded text against the word's, which the compiler folds to
  // constants. A longer text fails too, its byte at the word's NUL not
  // being one.
  template <size_t N>
  bool is(const char (&word)[N]) const {
    static_assert(N <= TOKEN_KEY_BYTES, "a word of at most 15 characters");
    char padded[TOKEN_KEY_BYTES] = {};
    std::memcpy(padded, word, N);
    uint64_t expected[2], got[2];
    std::memcpy(expected, padded, sizeof expected);
    std::memcpy(got, text, sizeof got);
    if constexpr (N <= 8) return got[0] == expected[0];
    return got[0] == expected[0] && got[1] == expected[1];
  }
  bool has_short_word_key(uint64_t key) const {
    uint64_t got;
    std::memcpy(&got, text, sizeof got);
    return got == key;
  }
  bool is_word(const ShortWord& word) const { return has_short_word_key(word.key); }
  char first() const { return text[0]; }
};

// Bytes past the data of a block: the first is always END_OF_DATA, which no
// character class accepts, so a scan stops at the block's end by itself;
// the rest let a short token be copied in one fixed-size move, and a scan
// read sixteen bytes from any byte up to that END_OF_DATA.
constexpr int READ_BUFFER_SLACK = 16;
static_assert(READ_BUFFER_SLACK >= static_cast<int>(TOKEN_KEY_BYTES), "a token's two words are read from the block");

// The lexer's state: the current token, the one push-back, and the block
// of source it scans.
struct ReaderState {
  Token token;               // the current token, which the parser passes down
  bool pushed_back = false;  // the next next_token gives `token` again
  DosFile source;
  // A source given in memory instead of `source`, read as a text file is:
  // its bytes not read yet.
  bool in_memory = false;
  std::string_view memory;
  unsigned char read_buffer[READ_BUFFER_SIZE + READ_BUFFER_SLACK];
  int read_pos = 0;
  int read_count = 0;
  uint64_t line_number = 1;  // counts every line of any source, never wrapping
  // The first byte of the current line and of the token in hand, counted
  // from read_buffer[0] in bytes as read (CRs dropped): below 0 once the
  // block they began in has been followed by others, as each refill takes
  // the old block's size off both.
  int64_t line_offset = 0;
  int64_t token_offset = 0;
  // "\r" NAME "(", the line number (at most 20 digits) and ")", padded so
  // that the console takes it with one fixed-size move.
  char progress_text[CONSOLE_PADDED_BYTES] = {};
  int progress_head = 0;    // where the line number's digits begin
  int progress_length = 0;  // of the whole text, the ")" included
};
static_assert(1 + MODULE_NAME_LENGTH + 1 + 20 + 1 <= CONSOLE_PADDED_BYTES, "the progress text fits its padded store");
