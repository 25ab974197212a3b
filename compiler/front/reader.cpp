#include "front/reader.h"

#include <array>
#include <string_view>

#include "front/console.h"
#include "front/diagnostics.h"
#include "front/writer.h"

ReaderState reader;

namespace {

// Character classes, one table look-up per character.
constexpr uint8_t WHITE = 1, DIGIT = 2, LETTER = 4;

constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> classes{};
  classes['\t'] = classes['\r'] = classes['\n'] = classes[' '] = WHITE;
  for (int c = '0'; c <= '9'; ++c) classes[c] = DIGIT;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = classes[c + 32] = LETTER;
  classes['_'] = LETTER;
  return classes;
}

constexpr std::array<uint8_t, 256> CLASSES = make_classes();

bool has_class(unsigned char c, uint8_t mask) { return (CLASSES[c] & mask) != 0; }
bool is_white_space(unsigned char c) { return has_class(c, WHITE); }
bool is_digit_char(unsigned char c) { return has_class(c, DIGIT); }
bool is_name_character(unsigned char c) { return has_class(c, DIGIT | LETTER); }

// "\r" and NAME(line): the progress text, rewritten in place on one line.
void show_progress() {
  char text[32];
  size_t length = 0;
  text[length++] = '\r';
  for (const char* c = reader.module_name; *c != '\0'; ++c) text[length++] = *c;
  text[length++] = '(';
  for (const char* c = decimal_text(reader.line_number, 0); *c != '\0'; ++c) text[length++] = *c;
  text[length++] = ')';
  console_write_raw(std::string_view(text, length));
}

// Skips white space and comments; every LF is counted, also inside comments.
// Gives true when it met a "/" that opens no comment: that is the token.
bool skip_blanks_and_comments() {
  unsigned depth = 0;
  for (;;) {
    unsigned char ch = peek_char();
    if (is_white_space(ch)) {
      if (ch == '\n') {
        ++reader.line_number;
        show_progress();
      }
      advance_char();
    } else if (ch == '/') {
      advance_char();
      if (peek_char() == '*') {
        advance_char();
        ++depth;
      }
      if (depth > 0) continue;
      if (peek_char() == '/') {
        while (peek_char() != '\n') {
          if (peek_char() == END_OF_DATA) fatal_error(Msg::END_OF_FILE);
          advance_char();
        }
        continue;
      }
      return true;
    } else if (depth > 0) {
      if (ch == END_OF_DATA) fatal_error(Msg::END_OF_FILE);
      advance_char();
      if (ch == '*' && peek_char() == '/') {
        advance_char();
        --depth;
      }
    } else {
      return false;
    }
  }
}

// Reads a maximal run of characters accepted by `accept` into token.
template <bool (*accept)(unsigned char)>
bool read_run(Token& token) {
  int length = 0;
  for (unsigned char c = peek_char(); accept(c); c = peek_char()) {
    if (length == TOKEN_MAX) fatal_error(Msg::NAME_TOO_LONG);
    token.text[length++] = static_cast<char>(c);
    advance_char();
  }
  token.text[length] = '\0';
  return length > 0;
}

}  // namespace

bool is_digit(unsigned char c) { return is_digit_char(c); }
bool is_name_start(unsigned char c) { return has_class(c, LETTER); }
bool is_name_char(unsigned char c) { return is_name_character(c); }

void reset_reader(DosFile&& source, const char* module_name) {
  reader.source = std::move(source);
  reader.read_pos = 0;
  reader.read_count = 0;
  reader.pushed_back = false;
  reader.line_number = 1;
  std::strncpy(reader.module_name, module_name, 12);
  reader.module_name[12] = '\0';
}

unsigned char refill_and_peek() {
  long got = reader.source.read(reader.read_buffer, READ_BUFFER_SIZE);
  if (got < 0) fatal_error(Msg::READ_ERROR);
  if (got < 1) return END_OF_DATA;
  reader.read_count = static_cast<int>(got);
  reader.read_pos = 0;
  return reader.read_buffer[0];
}

Token& next_token(Token& token) {
  if (reader.pushed_back) {
    reader.pushed_back = false;
    return token;
  }
  if (skip_blanks_and_comments()) {
    std::strcpy(token.text, "/");
    return token;
  }
  unsigned char ch = peek_char();
  if (ch == END_OF_DATA) fatal_error(Msg::END_OF_FILE);
  if (read_run<is_digit_char>(token)) return token;
  if (read_run<is_name_character>(token)) return token;
  advance_char();
  token.text[0] = static_cast<char>(ch);
  token.text[1] = '\0';
  if ((ch == '!' || ch == '<' || ch == '>') && peek_char() == '=') {
    advance_char();
    token.text[1] = '=';
    token.text[2] = '\0';
  }
  return token;
}

void push_back_token() { reader.pushed_back = true; }
