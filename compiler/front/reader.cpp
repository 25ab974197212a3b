#include "front/reader.h"

#include <string>

#include "front/console.h"
#include "front/diagnostics.h"
#include "front/writer.h"

ReaderState reader;

namespace {

bool is_white_space(unsigned char c) { return c == '\t' || c == '\r' || c == '\n' || c == ' '; }

// "\r" and NAME(line): the progress text, rewritten in place on one line.
void show_progress() {
  std::string text = "\r";
  text += reader.module_name;
  text += '(';
  text += decimal_text(reader.line_number, 0);
  text += ')';
  console_write_raw(text);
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
bool read_run(Token& token, bool (*accept)(unsigned char)) {
  int length = 0;
  while (accept(peek_char())) {
    token.text[length++] = static_cast<char>(peek_char());
    advance_char();
    if (length > TOKEN_MAX) fatal_error(Msg::NAME_TOO_LONG);
  }
  token.text[length] = '\0';
  return length > 0;
}

}  // namespace

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_name_start(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(unsigned char c) { return is_name_start(c) || is_digit(c); }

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
  if (read_run(token, is_digit)) return token;
  if (read_run(token, is_name_char)) return token;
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
