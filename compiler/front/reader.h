// The source reader and lexer. Characters come through a 64 KB buffer
// with every CR removed and the data ending at the first 0x1A byte; at the
// end peek_char gives END_OF_DATA for good. next_token groups characters into
// tokens: a number, an identifier, one of "!=" "<=" ">=", or any other single
// character; it scans the block in place by a table of character classes,
// the runs of name characters and of blanks sixteen bytes at a time.
// White space and comments (nested block comments, line comments) are
// skipped; every LF passed is counted and shown as the progress text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "compilation.h"
#include "front/reader_state.h"
#include "text/messages.h"



// Starts reading a freshly opened source into a reader in its initial
// state; the module name, as form_file_names gives it, heads the progress
// text.
void start_reading(ReaderState& state, DosFile&& source, std::string_view module_name);
// The same for a source given as its bytes, which must stay valid while
// the compilation reads them; they are read as a text file is (every CR
// dropped, the data ending at the first 0x1A).
void start_reading_memory(ReaderState& state, std::string_view bytes, std::string_view module_name);

// At most `room` bytes of a source in memory, as a text file gives them;
// `bytes` keeps what is left (nothing once a 0x1A is met).
size_t read_text_from_memory(std::string_view& bytes, unsigned char* out, size_t room);

unsigned char refill_and_peek();

inline unsigned char peek_char() {
  if (reader().read_pos < reader().read_count) return reader().read_buffer[reader().read_pos];
  return refill_and_peek();
}

inline void advance_char() { ++reader().read_pos; }

// The one token of the compilation: the last one read, which every
// compile_* looks at (where each leaves it: parse/program.h).
inline Token& current_token() { return reader().token; }

// Reads the next token into the current token and gives it; after
// push_back_token, gives it once more as it is.
Token& next_token();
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
uint16_t read_character_code();
// The value of the NUMBER in token, 0 to 65535 ("Ошибка в константе" for
// a token of other characters, "Константа слишком велика" above).
uint16_t read_number_value();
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
