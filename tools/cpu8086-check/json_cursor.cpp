// The pull reader of JSON text (see json_cursor.h).
#include "json_cursor.h"

namespace cpu8086_check {

// Skips the four JSON whitespace characters and leaves pos_ on the character returned, so callers
// may then read text_[pos_] directly. At the end of the text it returns '\0'.
char JsonCursor::peek() {
  while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' ||
                                 text_[pos_] == '\t'))
    ++pos_;
  return pos_ < text_.size() ? text_[pos_] : '\0';
}

void JsonCursor::fail(const char* what) const {
  throw JsonError(std::string(what) + " at offset " + std::to_string(pos_));
}

void JsonCursor::expect(char c) {
  if (peek() != c) fail((std::string("expected '") + c + "'").c_str());
  ++pos_;
}

bool JsonCursor::at_end() { return peek() == '\0'; }

void JsonCursor::begin_object() {
  expect('{');
  first_ = true;
}

bool JsonCursor::next_key(std::string& key) {
  if (!next_member('}')) return false;
  key = string();
  expect(':');
  return true;
}

void JsonCursor::begin_array() {
  expect('[');
  first_ = true;
}

bool JsonCursor::next_item() { return next_member(']'); }

// One flag serves all nesting levels: an inner container clears it on its first call here, even
// when empty, so the outer one finds it false and asks for a comma. In "[1,]" the comma is taken
// and true returned, and reading the missing item then fails.
bool JsonCursor::next_member(char close) {
  bool first = first_;
  first_ = false;
  if (peek() == close) {
    ++pos_;
    return false;
  }
  if (!first) expect(',');
  return true;
}

int64_t JsonCursor::number() {
  char c = peek();
  bool negative = c == '-';
  if (negative) ++pos_;
  if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') fail("expected a number");
  int64_t v = 0;
  while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
    // Tested before the multiplication, so v cannot overflow: the largest v let through,
    // 922337203685477579, grows to at most 9223372036854775799.
    if (v > (INT64_MAX - 9) / 10) fail("number too large");
    v = v * 10 + (text_[pos_++] - '0');
  }
  if (pos_ < text_.size() && (text_[pos_] == '.' || text_[pos_] == 'e' || text_[pos_] == 'E'))
    fail("expected an integer");
  return negative ? -v : v;
}

std::string JsonCursor::string() {
  expect('"');
  std::string out;
  while (pos_ < text_.size() && text_[pos_] != '"') {
    char c = text_[pos_++];
    if (c == '\\') {
      // A backslash as the last character leaves the loop, and the expect below reports the
      // missing quote.
      if (pos_ >= text_.size()) break;
      char e = text_[pos_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (pos_ + 4 > text_.size()) fail("short \\u escape");
          unsigned code = std::stoul(std::string(text_.substr(pos_, 4)), nullptr, 16);
          pos_ += 4;
          out += code < 0x80 ? static_cast<char>(code) : '?';
          break;
        }
        default: out += e; break;
      }
    } else {
      out += c;
    }
  }
  expect('"');
  return out;
}

// Recurses once per nesting level. Numbers are passed over by their characters alone, so 1.5e3,
// which number() refuses, can be skipped.
void JsonCursor::skip_value() {
  char c = peek();
  std::string key;
  if (c == '{') {
    begin_object();
    while (next_key(key)) skip_value();
  } else if (c == '[') {
    begin_array();
    while (next_item()) skip_value();
  } else if (c == '"') {
    string();
  } else if (c == '-' || (c >= '0' && c <= '9')) {
    ++pos_;
    while (pos_ < text_.size() && std::string_view("0123456789.eE+-").find(text_[pos_]) != std::string_view::npos)
      ++pos_;
  } else if (text_.substr(pos_, 4) == "true" || text_.substr(pos_, 4) == "null") {
    pos_ += 4;
  } else if (text_.substr(pos_, 5) == "false") {
    pos_ += 5;
  } else {
    fail("expected a value");
  }
}

}  // namespace cpu8086_check
