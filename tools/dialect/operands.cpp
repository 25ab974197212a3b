/*
 * Turns the text of one operand into an Operand in two passes: tokenize cuts it into words,
 * numbers, character constants and punctuation, and OperandParser then walks that list once from
 * left to right. The first tokens choose the form, and a method for that form fills in the
 * matching fields and leaves pos_ just after what it used. Text that fits no form ends in a thrown
 * Refusal, so a half-filled Operand is not returned. nasm_label gives labels their output
 * spelling, and check_immediate tests a constant once its width is known.
 */
#include "dialect/operands.h"

#include <vector>

#include "dialect/numbers.h"
#include "dialect/refusal.h"
#include "dialect/text.h"

namespace {

// ---- tokens of an operand -------------------------------------------------

enum class TokenKind { WORD, NUMBER, CHARACTER, PUNCT };

struct Token {
  TokenKind kind;
  std::string text;   // WORD in lower case; NUMBER, PUNCT as written
  uint32_t value = 0; // NUMBER, CHARACTER
};

bool is_word_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '@';
}

bool is_word_char(char c) { return is_word_start(c) || (c >= '0' && c <= '9'); }

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (is_word_start(c) || (c >= '0' && c <= '9')) {
      // The whole run of letters and digits is taken before it is judged, so 0FFh is one number of
      // value 255, and 12xy is refused as a bad number instead of being split into 12 and xy.
      size_t start = i;
      while (i < text.size() && is_word_char(text[i])) ++i;
      std::string_view word = text.substr(start, i - start);
      if (starts_number(word)) {
        auto value = parse_number(word);
        if (!value) throw Refusal("bad number \"" + std::string(word) + "\"");
        tokens.push_back({TokenKind::NUMBER, std::string(word), *value});
      } else {
        tokens.push_back({TokenKind::WORD, lower(word), 0});
      }
    } else if (c == '\'' || c == '"') {
      if (i + 2 >= text.size() || text[i + 2] != c)
        throw Refusal("a character constant must be one character in quotes");
      // The quotes stay in the text, so a quoted colon is three characters long and the tests
      // below that compare only the text with ":" do not take it for punctuation.
      tokens.push_back({TokenKind::CHARACTER, std::string(text.substr(i, 3)),
                        static_cast<unsigned char>(text[i + 1])});
      i += 3;
    } else if (c == '[' || c == ']' || c == ':' || c == '+' || c == '-') {
      tokens.push_back({TokenKind::PUNCT, std::string(1, c), 0});
      ++i;
    } else {
      throw Refusal(std::string("unexpected character '") + c + "' in operand");
    }
  }
  return tokens;
}

// ---- registers ------------------------------------------------------------

struct RegisterInfo {
  const char* name;
  int width;
  bool segment;
};

constexpr RegisterInfo REGISTERS[] = {
    {"al", 1, false}, {"cl", 1, false}, {"dl", 1, false}, {"bl", 1, false},
    {"ah", 1, false}, {"ch", 1, false}, {"dh", 1, false}, {"bh", 1, false},
    {"ax", 2, false}, {"cx", 2, false}, {"dx", 2, false}, {"bx", 2, false},
    {"sp", 2, false}, {"bp", 2, false}, {"si", 2, false}, {"di", 2, false},
    {"es", 2, true},  {"cs", 2, true},  {"ss", 2, true},  {"ds", 2, true},
};

// Compares exactly, so the name must already be in lower case; nullptr means that it is no
// register. The pointer leads into the constant table and stays valid.
const RegisterInfo* find_register(std::string_view lower_name) {
  for (const RegisterInfo& r : REGISTERS)
    if (lower_name == r.name) return &r;
  return nullptr;
}

// ---- parser over the tokens -------------------------------------------------

class OperandParser {
 public:
  explicit OperandParser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  Operand parse() {
    if (tokens_.empty()) throw Refusal("empty operand");
    Operand op = parse_any();
    // A form stops at the first token it cannot use, so leftovers are caught here: in "ax bx" the
    // register form takes ax, and bx is refused.
    if (pos_ != tokens_.size()) throw Refusal("unexpected \"" + tokens_[pos_].text + "\" in operand");
    return op;
  }

 private:
  bool at_end() const { return pos_ >= tokens_.size(); }
  // Does not check the position, so callers must know that a token is left; peek_is makes that
  // check itself and is simply false at the end.
  const Token& peek() const { return tokens_[pos_]; }
  bool peek_is(TokenKind kind, std::string_view text) const {
    return !at_end() && peek().kind == kind && peek().text == text;
  }
  bool peek_word(std::string_view text) const { return peek_is(TokenKind::WORD, text); }
  bool peek_punct(std::string_view text) const { return peek_is(TokenKind::PUNCT, text); }
  void expect_punct(std::string_view text) {
    if (!peek_punct(text)) throw Refusal("expected \"" + std::string(text) + "\" in operand");
    ++pos_;
  }

  // Chooses the form by the leading token. The order matters: keywords and registers are
  // recognised before any other word is taken as a label. parse() has already refused an empty
  // list, so there is a first token to look at.
  Operand parse_any() {
    if (peek_word("byte") || peek_word("word") || peek_word("dword")) return parse_sized_memory();
    if (peek_word("short")) {
      ++pos_;
      return parse_target("short");
    }
    if (peek_word("near")) {
      ++pos_;
      if (!peek_word("ptr")) throw Refusal("expected \"ptr\" after \"near\"");
      ++pos_;
      return parse_target("near");
    }
    if (peek_word("far")) throw Refusal("far jumps and calls are not supported");
    if (peek_punct("[")) return parse_memory(0, "");
    if (peek().kind == TokenKind::WORD) {
      if (const RegisterInfo* r = find_register(peek().text)) {
        // Only a segment register with a colon after it is an override; without the colon, as in
        // "mov ax,es", it falls through to the plain register operand below.
        if (r->segment && pos_ + 1 < tokens_.size() && tokens_[pos_ + 1].text == ":") {
          pos_ += 2;
          if (!peek_punct("[")) throw Refusal("a segment override needs a bracketed address");
          return parse_memory(0, r->name);
        }
        ++pos_;
        Operand op;
        op.kind = OperandKind::REGISTER;
        op.reg = r->name;
        op.width = r->width;
        op.segment_register = r->segment;
        return op;
      }
      // "offset" is the one word that begins a constant, so it goes on to parse_immediate.
      if (peek().text != "offset") return parse_target("");
    }
    return parse_immediate();
  }

  Operand parse_sized_memory() {
    std::string size_word = peek().text;
    ++pos_;
    if (!peek_word("ptr")) throw Refusal("expected \"ptr\" after \"" + size_word + "\"");
    ++pos_;
    int size = size_word == "byte" ? 1 : size_word == "word" ? 2 : 4;
    std::string segment;
    // A word after "ptr" can only be a segment override: "word ptr es:[bx]" gives size 2 and
    // segment es, while "word ptr total" is refused.
    if (!at_end() && peek().kind == TokenKind::WORD) {
      const RegisterInfo* r = find_register(peek().text);
      if (!r || !r->segment || pos_ + 1 >= tokens_.size() || tokens_[pos_ + 1].text != ":")
        throw Refusal("\"ptr\" must be followed by a memory operand");
      segment = r->name;
      pos_ += 2;
    }
    if (!peek_punct("[")) throw Refusal("\"ptr\" must be followed by a memory operand");
    return parse_memory(size, segment);
  }

  // Adds up the terms of all adjacent bracket groups into one address. For [bp][di-4] the base is
  // bp, the index is di and the displacement is 0 - 4, which wraps to 0xFFFFFFFC and is cut to
  // 0xFFFC. The sum is unsigned, so wrapping is well defined and the low 16 bits come out right.
  Operand parse_memory(int ptr_size, const std::string& segment) {
    Operand op;
    op.kind = OperandKind::MEMORY;
    op.ptr_size = ptr_size;
    op.segment = segment;
    uint32_t displacement = 0;
    while (peek_punct("[")) {
      ++pos_;
      bool first = true;
      while (!peek_punct("]")) {
        // peek_punct is also false at the end of the tokens, so without this test an unclosed
        // bracket would go on to read past the list.
        if (at_end()) throw Refusal("missing \"]\"");
        bool negative = false;
        if (peek_punct("+") || peek_punct("-")) {
          negative = peek().text == "-";
          ++pos_;
        } else if (!first) {
          throw Refusal("expected \"+\" or \"-\" between address terms");
        }
        first = false;
        if (at_end()) throw Refusal("missing address term");
        const Token& term = peek();
        if (term.kind == TokenKind::NUMBER) {
          displacement = negative ? displacement - term.value : displacement + term.value;
        } else if (term.kind == TokenKind::WORD && find_register(term.text)) {
          if (negative) throw Refusal("a register cannot be subtracted in an address");
          add_address_register(op, term.text);
        } else {
          throw Refusal("\"" + term.text + "\" cannot stand in an address");
        }
        ++pos_;
      }
      expect_punct("]");
    }
    op.displacement = static_cast<uint16_t>(displacement & 0xFFFF);
    return op;
  }

  // Gives each register its role, at most one base and one index, so the order of writing does not
  // matter: [si+bx] and [bx+si] give the same operand.
  static void add_address_register(Operand& op, const std::string& name) {
    if (name == "bx" || name == "bp") {
      if (!op.base.empty()) throw Refusal("two base registers in an address");
      op.base = name;
    } else if (name == "si" || name == "di") {
      if (!op.index.empty()) throw Refusal("two index registers in an address");
      op.index = name;
    } else {
      throw Refusal("register " + upper(name) + " cannot address memory");
    }
  }

  // Sums signed terms up to the end of the operand; "offset buf+2-1" gives the label U_BUF and the
  // value 1. The size is not checked here, because the width is not known yet: that is left to
  // check_immediate.
  Operand parse_immediate() {
    Operand op;
    op.kind = OperandKind::IMMEDIATE;
    bool first = true;
    while (!at_end()) {
      bool negative = false;
      if (peek_punct("+") || peek_punct("-")) {
        negative = peek().text == "-";
        ++pos_;
      } else if (!first) {
        if (peek_punct("[")) throw Refusal("a number before an address is not supported");
        throw Refusal("unexpected \"" + peek().text + "\" in operand");
      }
      first = false;
      if (at_end()) throw Refusal("missing term after sign");
      const Token& term = peek();
      if (term.kind == TokenKind::NUMBER || term.kind == TokenKind::CHARACTER) {
        // Widened to 64 bits before the sign is changed; negating the unsigned 32-bit value 1
        // would give 4294967295 instead of -1.
        op.value += negative ? -static_cast<int64_t>(term.value) : static_cast<int64_t>(term.value);
        ++pos_;
      } else if (term.kind == TokenKind::WORD && term.text == "offset") {
        if (negative || !op.label.empty()) throw Refusal("only one label offset can be added");
        ++pos_;
        if (at_end() || peek().kind != TokenKind::WORD) throw Refusal("\"offset\" needs a label");
        op.label = nasm_label(peek().text);
        ++pos_;
      } else {
        throw Refusal("\"" + term.text + "\" cannot stand in a constant");
      }
    }
    return op;
  }

  // Takes one label and nothing after it, so "name+2" is refused by the leftover check in parse().
  // The qualifier is empty for a bare label and otherwise also serves to word the message.
  Operand parse_target(const std::string& qualifier) {
    if (at_end() || peek().kind != TokenKind::WORD || find_register(peek().text)) {
      if (qualifier.empty()) throw Refusal("expected an operand");
      throw Refusal("\"" + qualifier + "\" must be followed by a label");
    }
    Operand op;
    op.kind = OperandKind::TARGET;
    op.target = nasm_label(peek().text);
    op.qualifier = qualifier;
    ++pos_;
    return op;
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
};

}  // namespace

Operand parse_operand(std::string_view text) { return OperandParser(tokenize(text)).parse(); }

// The two prefixes keep the kinds of label apart: @12345 becomes L12345, while a name written
// l12345 becomes U_L12345.
std::string nasm_label(std::string_view name) {
  if (!name.empty() && name[0] == '@') {
    std::string_view digits = name.substr(1);
    bool five_digits = digits.size() == 5;
    for (char c : digits) five_digits = five_digits && c >= '0' && c <= '9';
    if (!five_digits) throw Refusal("label \"" + std::string(name) + "\" is not @ and five digits");
    return "L" + std::string(digits);
  }
  if (name.empty() || !is_word_start(name[0]))
    throw Refusal("\"" + std::string(name) + "\" is not a label name");
  for (char c : name)
    if (!is_word_char(c) || c == '@')
      throw Refusal("\"" + std::string(name) + "\" is not a label name");
  if (find_register(lower(name))) throw Refusal("a register is not a label");
  return "U_" + upper(name);
}

void check_immediate(const Operand& op, int width) {
  const int64_t limit = width == 1 ? 0x100 : 0x10000;
  if (!op.label.empty()) {
    if (width != 2) throw Refusal("a label offset does not fit in a byte");
    if (op.value <= -limit || op.value >= limit) throw Refusal("constant out of range");
    return;
  }
  // Accepts both the signed and the unsigned reading of the width: for a byte the limit is 256, so
  // -128 and 255 pass while -129 and 256 are refused.
  if (op.value < -(limit / 2) || op.value >= limit)
    throw Refusal("constant " + std::to_string(op.value) + (width == 1 ? " does not fit in a byte" : " does not fit in a word"));
}
