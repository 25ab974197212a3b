/*
 * Traces a line of assembly output back to the `asm` statement it was copied from. Source and
 * output both pass through compiler_lines, so their texts compare without carriage returns.
 * SourceScanner then walks the source once, skipping comments and literals and collecting the
 * `asm` statements in order, and asm_origin picks among those with equal text by counting repeats
 * in the output.
 */
#include "console/asm_origin.h"

#include "console/source_lines.h"

namespace {

constexpr std::string_view OUTPUT_INDENT = "        ";

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the source text as the lexer sees it (no CRs, no Ctrl-Z).
class SourceScanner {
 public:
  explicit SourceScanner(std::string text) : text_(std::move(text)) {}

  std::vector<AsmStatement> statements() {
    std::vector<AsmStatement> found;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '/' && next_is('*')) {
        skip_block_comment();
      } else if (c == '/' && next_is('/')) {
        skip_to_line_end();
      } else if (c == '"') {
        skip_string();
      } else if (c == '\'') {
        skip_character();
      } else if (is_letter(c) || is_digit(c)) {
        // Words are read whole, so `asmx` or `_asm` does not match.
        if (read_word() == "asm") found.push_back(AsmStatement{line_, rest_of_line()});
      } else {
        advance();
      }
    }
    return found;
  }

 private:
  bool next_is(char c) const { return pos_ + 1 < text_.size() && text_[pos_ + 1] == c; }

  void advance() {
    if (text_[pos_] == '\n') ++line_;
    ++pos_;
  }

  // Block comments nest: each "/*" opens one more level, each "*/" closes one.
  void skip_block_comment() {
    int depth = 0;
    do {
      if (text_[pos_] == '/' && next_is('*')) {
        ++depth;
        pos_ += 2;
      } else if (text_[pos_] == '*' && next_is('/')) {
        --depth;
        pos_ += 2;
      } else {
        advance();
      }
    } while (depth > 0 && pos_ < text_.size());
  }

  void skip_to_line_end() {
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  }

  // A string ends at its closing quote; it cannot hold a line end.
  void skip_string() {
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n') ++pos_;
    // At a line feed the scan stops in front of it, leaving it to advance() to count.
    if (pos_ < text_.size() && text_[pos_] == '"') ++pos_;
  }

  // 'c': the one character after the apostrophe is taken as it is.
  void skip_character() {
    ++pos_;
    // The character may itself be a line feed, which only advance() counts.
    if (pos_ < text_.size()) advance();
    if (pos_ < text_.size() && text_[pos_] == '\'') ++pos_;
  }

  // A word that starts with a digit ends at the first non-digit: `12asm` is read as `12`, then
  // `asm`.
  std::string read_word() {
    size_t start = pos_;
    if (is_digit(text_[pos_])) {
      while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    } else {
      while (pos_ < text_.size() && (is_letter(text_[pos_]) || is_digit(text_[pos_]))) ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }

  std::string rest_of_line() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    size_t start = pos_;
    skip_to_line_end();
    return text_.substr(start, pos_ - start);
  }

  std::string text_;
  size_t pos_ = 0;
  // Stays right only while every step over a line feed goes through advance().
  int line_ = 1;
};

std::string lexer_text(std::string_view source) {
  std::string text;
  for (const std::string& line : compiler_lines(source)) text += line + "\n";
  return text;
}

}  // namespace

std::vector<AsmStatement> asm_statements(std::string_view source) {
  return SourceScanner(lexer_text(source)).statements();
}

std::optional<AsmStatement> asm_origin(std::string_view source, std::string_view assembly, int assembly_line) {
  std::vector<std::string> output = compiler_lines(assembly);
  if (assembly_line < 1 || static_cast<size_t>(assembly_line) > output.size()) return std::nullopt;
  const std::string& wanted = output[static_cast<size_t>(assembly_line) - 1];
  // Labelled lines begin with their label instead of the indent, so they have no origin.
  if (!wanted.starts_with(OUTPUT_INDENT)) return std::nullopt;
  std::string text = wanted.substr(OUTPUT_INDENT.size());

  int rank = 0;  // how many output lines up to this one carry the same text
  for (int i = 0; i < assembly_line; ++i) rank += output[static_cast<size_t>(i)] == wanted;

  std::optional<AsmStatement> origin;
  for (const AsmStatement& statement : asm_statements(source)) {
    if (statement.text != text) continue;
    origin = statement;
    if (--rank == 0) break;
  }
  return origin;
}
