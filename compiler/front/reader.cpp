#include "front/reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compilation.h"
#include "front/arithmetic.h"
#include "front/console.h"
#include "front/diagnostics.h"

namespace {

// Character classes, one table look-up per character. LINE_END, MARK and
// STOP are what a scan through a comment stops at.
// PAIRS_WITH_EQUALS marks the first characters of "!=", "<=" and ">=".
constexpr uint8_t WHITE = 1, DIGIT = 2, LETTER = 4, LINE_END = 8, MARK = 16, STOP = 32, PAIRS_WITH_EQUALS = 64;

constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> classes{};
  classes['\t'] = classes['\r'] = classes[' '] = WHITE;
  classes['\n'] = WHITE | LINE_END;
  for (int c = '0'; c <= '9'; ++c) classes[c] = DIGIT;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = classes[c + 32] = LETTER;
  classes['_'] = LETTER;
  classes['*'] = classes['/'] = MARK;
  classes[END_OF_DATA] = STOP;
  classes['!'] = classes['<'] = classes['>'] = PAIRS_WITH_EQUALS;
  return classes;
}

constexpr std::array<uint8_t, 256> CLASSES = make_classes();

bool has_class(unsigned char c, uint8_t mask) { return (CLASSES[c] & mask) != 0; }
bool is_white_space(unsigned char c) { return has_class(c, WHITE); }

// The line number's digits counted up past a 9: each 9 from the last digit
// back becomes a 0 and the digit before it one more, or, when every digit
// was a 9, a 1 goes in front (the ")" moving with the digits).
[[gnu::noinline]] void carry_progress_digits() {
  ReaderState& state = reader();
  char* first = state.progress_text + state.progress_head;
  char* at = state.progress_text + state.progress_length - 1;  // the ")"
  for (;;) {
    if (at == first) {  // every digit was a 9: one digit more
      std::memmove(first + 1, first, static_cast<size_t>(state.progress_length - state.progress_head));
      *first = '1';
      ++state.progress_length;
      return;
    }
    --at;
    if (*at != '9') {
      ++*at;
      return;
    }
    *at = '0';
  }
}

// "\r" and NAME(line): the progress text, rewritten in place on one line.
// The line number's digits are counted up in place with it, so that a line
// end mostly costs one digit rather than a conversion.
void show_progress() {
  ReaderState& state = reader();
  char* last_digit = state.progress_text + state.progress_length - 2;
  if (*last_digit != '9') {
    ++*last_digit;
  } else {
    carry_progress_digits();
  }
  console_write_padded(state.progress_text, static_cast<size_t>(state.progress_length));
}

// The LF at `line_feed` counted: the next line begins after it.
void count_line_end(const unsigned char* line_feed) {
  ++reader().line_number;
  reader().line_offset = line_feed + 1 - reader().read_buffer;
  show_progress();
}

// Passes every character outside `stops` (which holds STOP), in place over
// the blocks: it ends at one of them, at a 0x1A in the data, or at the end of
// the data.
void skip_characters_outside(uint8_t stops) {
  for (;;) {
    const unsigned char* at = reader().read_buffer + reader().read_pos;
    while ((CLASSES[*at] & stops) == 0) ++at;
    reader().read_pos = static_cast<int>(at - reader().read_buffer);
    if (*at != END_OF_DATA || reader().read_pos < reader().read_count) return;
    if (refill_and_peek() == END_OF_DATA) return;
  }
}

// Skips white space and comments; every LF is counted, also inside comments.
// Gives true when it met a "/" that opens no comment: that is the token.
[[gnu::noinline]] bool skip_blanks_and_comments() {
  unsigned depth = 0;
  for (;;) {
    if (depth > 0) skip_characters_outside(LINE_END | MARK | STOP);
    unsigned char ch = peek_char();
    if (is_white_space(ch)) {
      if (ch == '\n') count_line_end(reader().read_buffer + reader().read_pos);
      advance_char();
    } else if (ch == '/') {
      advance_char();
      if (peek_char() == '*') {
        advance_char();
        ++depth;
      }
      if (depth > 0) continue;
      if (peek_char() == '/') {
        skip_characters_outside(LINE_END | STOP);
        if (peek_char() != '\n') fatal_error(Msg::END_OF_FILE);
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

// The rest of a run that reached the end of the block: `length` bytes of
// it are in token already.
template <bool (*accept)(unsigned char)>
[[gnu::noinline]] void read_rest_of_run(int length) {
  Token& token = current_token();
  for (unsigned char c = peek_char(); accept(c); c = peek_char()) {
    if (length == TOKEN_MAX) fatal_error(Msg::NAME_TOO_LONG);
    token.text[length++] = static_cast<char>(c);
    advance_char();
  }
  token.text[length] = '\0';
}

// The first bytes of every text are all ones here, then zeros: a mask that
// keeps the first n bytes of a word starts n bytes before the zeros.
constexpr std::array<unsigned char, 2 * TOKEN_KEY_BYTES> make_keep_window() {
  std::array<unsigned char, 2 * TOKEN_KEY_BYTES> window{};
  for (size_t i = 0; i < TOKEN_KEY_BYTES; ++i) window[i] = 0xFF;
  return window;
}

constexpr std::array<unsigned char, 2 * TOKEN_KEY_BYTES> KEEP_WINDOW = make_keep_window();

// Stores the `length` (below TOKEN_KEY_BYTES) bytes at `start` as the
// token's text, padded with NULs: two words are read from the block, which
// its slack makes safe, and the bytes past the text masked off.
void store_padded(Token& token, const unsigned char* start, size_t length) {
  uint64_t words[2], keep[2];
  std::memcpy(words, start, sizeof words);
  std::memcpy(keep, KEEP_WINDOW.data() + TOKEN_KEY_BYTES - length, sizeof keep);
  words[0] &= keep[0];
  words[1] &= keep[1];
  std::memcpy(token.text, words, sizeof words);
}

// Stores a text of one or two characters (`second` 0 for one), padded,
// as two whole words: a later read of a word then takes them as stored.
void store_short(Token& token, unsigned char first, unsigned char second) {
  uint64_t words[2] = {word_with_byte(first, 0) | word_with_byte(second, 1), 0};
  std::memcpy(token.text, words, sizeof words);
}

// The end of the run of characters in `mask` that `start` begins, one
// table look-up a character. It stops at the END_OF_DATA after the block at
// the latest.
const unsigned char* end_of_run(const unsigned char* start, uint8_t mask) {
  const unsigned char* end = start + 1;
  while ((CLASSES[*end] & mask) != 0) ++end;
  return end;
}

#if defined(__SSE2__)
// Bit i set when byte i of `bytes` is a letter, a digit or "_".
unsigned name_character_bits(__m128i bytes) {
  // A byte c is in [low, low + n) when c - low + 0x80, taken as signed, is
  // below n - 0x80; a letter is so once its case bit is set.
  __m128i letters = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  __m128i is_letter = _mm_cmplt_epi8(_mm_add_epi8(letters, _mm_set1_epi8(static_cast<char>(0x80 - 'a'))),
                                     _mm_set1_epi8(static_cast<char>(26 - 0x80)));
  __m128i is_digit = _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '0'))),
                                    _mm_set1_epi8(static_cast<char>(10 - 0x80)));
  __m128i is_underscore = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(is_letter, is_digit), is_underscore)));
}

// How many of the sixteen bytes, from the first, have their bit set in
// `bits`: 16 when all have.
unsigned leading_count(unsigned bits) { return static_cast<unsigned>(std::countr_zero(~bits | 0x10000u)); }

// The offset of the first byte of `bytes` that is no name character, 16
// when there is none.
unsigned name_length_in(__m128i bytes) { return leading_count(name_character_bits(bytes)); }

// Bit i set when byte i of `bytes` is a blank (" ").
unsigned blank_bits(__m128i bytes) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
}

// The first byte from `at` whose bit `bits` leaves clear, sixteen bytes at a
// time. `at` is at or before the block's END_OF_DATA, which ends every such
// run, so every read of sixteen starts at or before that byte and stays in
// the block's slack.
template <unsigned (*bits)(__m128i)>
const unsigned char* end_of_wide_run(const unsigned char* at) {
  for (;;) {
    __m128i bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    unsigned count = leading_count(bits(bytes));
    at += count;
    if (count < sizeof bytes) return at;
  }
}

// The end of the name whose first sixteen bytes, from `start`, are all name
// characters.
const unsigned char* end_of_long_name(const unsigned char* start) {
  return end_of_wide_run<name_character_bits>(start + TOKEN_KEY_BYTES);
}
#endif

// The first byte from `at` that is no blank (" "). A run of blanks ends at
// the block's END_OF_DATA at the latest.
const unsigned char* skip_spaces(const unsigned char* at) {
#if defined(__SSE2__)
  return end_of_wide_run<blank_bits>(at);
#else
  while (*at == ' ') ++at;
  return at;
#endif
}

// The LF at `line_feed` counted; gives the first byte after it that is no
// blank, the next line's indentation passed. Out of line, as the other rare
// paths are, so that the scan of a token keeps nothing across the call.
[[gnu::noinline]] const unsigned char* pass_line_end(const unsigned char* line_feed) {
  count_line_end(line_feed);
  return skip_spaces(line_feed + 1);
}

// The end of the scan of a run: the token's text stored, the reading goes
// on after it, in the next block when the run reached the end of this one.
template <bool (*accept)(unsigned char)>
void finish_run(const unsigned char* end, size_t length) {
  reader().read_pos = static_cast<int>(end - reader().read_buffer);
  if (reader().read_pos < reader().read_count) return;
  read_rest_of_run<accept>(static_cast<int>(length));
}

// The run of TOKEN_KEY_BYTES or more characters from `start` to `end`, of
// names or of digits as `accept` says. Out of line: the scan of a short
// token then keeps nothing across a call.
template <bool (*accept)(unsigned char)>
[[gnu::noinline]] void read_long_run(const unsigned char* start, const unsigned char* end) {
  size_t length = static_cast<size_t>(end - start);
  if (length > TOKEN_MAX) fatal_error(Msg::NAME_TOO_LONG);
  Token& token = current_token();
  std::memcpy(token.text, start, length);
  token.text[length] = '\0';
  finish_run<accept>(end, length);
}

// A number from `start`.
void read_number(const unsigned char* start) {
  const unsigned char* end = end_of_run(start, DIGIT);
  size_t length = static_cast<size_t>(end - start);
  if (length >= TOKEN_KEY_BYTES) return read_long_run<is_digit>(start, end);
  store_padded(current_token(), start, length);
  finish_run<is_digit>(end, length);
}

// A name from `start`. One shorter than sixteen is stored from its first
// read of sixteen bytes, the bytes after it masked off.
void read_name(const unsigned char* start) {
#if defined(__SSE2__)
  __m128i head;
  std::memcpy(&head, start, sizeof head);
  unsigned length = name_length_in(head);
  if (length >= TOKEN_KEY_BYTES) return read_long_run<is_name_char>(start, end_of_long_name(start));
  __m128i keep;
  std::memcpy(&keep, KEEP_WINDOW.data() + TOKEN_KEY_BYTES - length, sizeof keep);
  head = _mm_and_si128(head, keep);
  std::memcpy(current_token().text, &head, sizeof head);
#else
  const unsigned char* end = end_of_run(start, DIGIT | LETTER);
  size_t length = static_cast<size_t>(end - start);
  if (length >= TOKEN_KEY_BYTES) return read_long_run<is_name_char>(start, end);
  store_padded(current_token(), start, length);
#endif
  finish_run<is_name_char>(start + length, length);
}

// The second character of a mark that pairs with "=", when the mark ends
// the block: the peek may read the next block over this one.
[[gnu::noinline]] void read_operator_across_blocks(unsigned char first) {
  unsigned char second = 0;
  if (peek_char() == '=') {
    advance_char();
    second = '=';
  }
  store_short(current_token(), first, second);
}

// A token of one character, or "!=", "<=", ">=", at `start`, of class `cls`.
void read_operator(const unsigned char* start, uint8_t cls) {
  const unsigned char first = *start;
  int next = static_cast<int>(start + 1 - reader().read_buffer);
  reader().read_pos = next;
  unsigned char second = 0;
  if ((cls & PAIRS_WITH_EQUALS) != 0) {
    if (next >= reader().read_count) return read_operator_across_blocks(first);
    if (start[1] == '=') {
      reader().read_pos = next + 1;
      second = '=';
    }
  }
  store_short(current_token(), first, second);
}

// The first character of the next token, white space passed; nullptr when
// it is a "/" that opens no comment, which is the whole token.
const unsigned char* find_token_start() {
  const unsigned char* at = reader().read_buffer + reader().read_pos;
  for (;;) {
    unsigned char ch = *at;
    if (is_white_space(ch)) {
      at = ch == '\n' ? pass_line_end(at) : at + 1;
      continue;
    }
    // One class test keeps the names, numbers and most marks off this path.
    if (has_class(ch, MARK | STOP) && (ch == '/' || (ch == END_OF_DATA && at - reader().read_buffer >= reader().read_count))) {
      // Comments, and the blocks after this one, go the careful way.
      reader().read_pos = static_cast<int>(at - reader().read_buffer);
      if (skip_blanks_and_comments()) return nullptr;
      return reader().read_buffer + reader().read_pos;
    }
    return at;
  }
}

}  // namespace

bool is_name_start(unsigned char c) { return has_class(c, LETTER); }
bool is_name_char(unsigned char c) { return has_class(c, DIGIT | LETTER); }

void start_reading_memory(ReaderState& state, std::string_view bytes, std::string_view module_name) {
  state.in_memory = true;
  state.memory = bytes;
  start_reading(state, DosFile{}, module_name);
}

void start_reading(ReaderState& state, DosFile&& source, std::string_view module_name) {
  state.source = std::move(source);
  state.read_buffer[0] = END_OF_DATA;
  char* text = state.progress_text;
  int head = 0;
  text[head++] = '\r';
  // form_file_names has cut the name; the bound only guards the buffer.
  for (char c : module_name.substr(0, MODULE_NAME_LENGTH)) text[head++] = c;
  text[head++] = '(';
  state.progress_head = head;
  text[head] = '1';  // line 1
  text[head + 1] = ')';
  state.progress_length = head + 2;
}

size_t read_text_from_memory(std::string_view& bytes, unsigned char* out, size_t room) {
  size_t count = 0;
  while (count < room && !bytes.empty()) {
    size_t taken = std::min(room - count, bytes.size());
    std::memcpy(out + count, bytes.data(), taken);
    bool ended = false;
    count += filter_text_block(out + count, taken, ended);
    bytes = ended ? std::string_view{} : bytes.substr(taken);
  }
  return count;
}

unsigned char refill_and_peek() {
  ReaderState& state = reader();
  long got = state.in_memory ? static_cast<long>(read_text_from_memory(state.memory, state.read_buffer, READ_BUFFER_SIZE))
                             : state.source.read(state.read_buffer, READ_BUFFER_SIZE);
  if (got < 0) fatal_error(Msg::READ_ERROR);
  if (got < 1) return END_OF_DATA;
  reader().line_offset -= reader().read_count;
  reader().token_offset -= reader().read_count;
  reader().read_count = static_cast<int>(got);
  reader().read_pos = 0;
  reader().read_buffer[reader().read_count] = END_OF_DATA;
  return reader().read_buffer[0];
}

Token& next_token() {
  Token& token = current_token();
  if (reader().pushed_back) {
    reader().pushed_back = false;
    return token;
  }
  const unsigned char* start = find_token_start();
  if (start == nullptr) {
    reader().token_offset = reader().read_pos - 1;
    store_short(token, '/', 0);
    return token;
  }
  // The character and its class are taken before the store of the token's
  // offset, which the compiler must assume may change the block's bytes.
  unsigned char ch = *start;
  uint8_t cls = CLASSES[ch];
  reader().token_offset = start - reader().read_buffer;
  if ((cls & DIGIT) != 0) {
    read_number(start);
  } else if ((cls & LETTER) != 0) {
    read_name(start);
  } else {
    if (ch == END_OF_DATA) fatal_error(Msg::END_OF_FILE);  // the data ended before a token
    read_operator(start, cls);
  }
  return token;
}

void push_back_token() { reader().pushed_back = true; }

uint32_t error_column() {
  int64_t at = reader().token_offset;
  if (at < reader().line_offset) at = reader().read_pos;
  return static_cast<uint32_t>(at - reader().line_offset + 1);
}

unsigned char read_character_literal() {
  unsigned char code = peek_char();
  advance_char();
  if (peek_char() != '\'') fatal_error(Msg::NO_QUOTE);
  advance_char();
  return code;
}

uint16_t read_character_code() {
  uint32_t value = parse_decimal(next_token().text);
  if (value > 255) fatal_error(Msg::CONSTANT_TOO_LARGE);
  return static_cast<uint16_t>(value);
}

uint16_t read_number_value() {
  const Token& token = current_token();
  uint32_t value = parse_decimal(token.text);
  if (value > 0xFFFF) fatal_error(Msg::CONSTANT_TOO_LARGE);
  return static_cast<uint16_t>(value);
}

size_t read_string_literal(unsigned char* out, size_t room, Msg when_full) {
  size_t count = 0;
  for (;;) {
    unsigned char ch = peek_char();
    if (ch == END_OF_DATA) fatal_error(Msg::END_OF_FILE);
    if (ch == '\n') fatal_error(Msg::NO_DOUBLE_QUOTE);
    if (count >= room) fatal_error(when_full);
    advance_char();
    if (ch == '"') return count;
    out[count++] = ch;
  }
}

void read_rest_of_line(void (*put)(std::string_view piece)) {
  while (peek_char() == ' ' || peek_char() == '\t') advance_char();
  for (;;) {
    // Up to the line end, a 0x1A or the end of this block.
    const unsigned char* from = reader().read_buffer + reader().read_pos;
    const unsigned char* at = from;
    while ((CLASSES[*at] & (LINE_END | STOP)) == 0) ++at;
    put(std::string_view(reinterpret_cast<const char*>(from), static_cast<size_t>(at - from)));
    reader().read_pos = static_cast<int>(at - reader().read_buffer);
    unsigned char c = peek_char();
    if (c == '\n') return;
    if (c == END_OF_DATA) fatal_error(Msg::END_OF_FILE);
  }
}
