// Where a line of the compiler's output came from, when it came from an
// `asm` statement. The compiler copies the rest of an `asm` source line,
// without its leading blanks and TABs, as an unlabelled output line (eight
// blanks, then the text), in the order of the source. So the k-th output line
// of a text is the k-th `asm` statement of that text, unless the compiler
// wrote the same text itself; then the last such statement stands for it.
//
// The source is scanned with the lexer's rules (nested block comments, line
// comments, strings, character literals), so an "asm" inside a comment or a
// string is not taken for a statement.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AsmStatement {
  int line = 0;      // the source line of the "asm" keyword
  std::string text;  // what the compiler copies into the output
};

// Every `asm` statement of a source, in order.
std::vector<AsmStatement> asm_statements(std::string_view source);

// The statement that line `assembly_line` (1-based) of `assembly`, the
// compiler's output for `source`, came from; nothing when no `asm` statement
// has its text.
std::optional<AsmStatement> asm_origin(std::string_view source, std::string_view assembly, int assembly_line);
