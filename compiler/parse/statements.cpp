// compile_statement: dispatches on the first token of a statement and
// compiles the simple forms (assignment, call, inc, dec, return, asm). The
// structured forms are in control_flow.cpp, local declarations in
// local_declarations.cpp. Statements nest by recursion, bounded by
// MAX_NESTING so that no source can exhaust the compiler's stack.
#include "parse/statements.h"

#include <array>
#include <iterator>

#include "codegen/frames.h"
#include "codegen/inline_asm.h"
#include "codegen/loads.h"
#include "codegen/registers.h"
#include "codegen/stores.h"
#include "codegen/unary_ops.h"
#include "compilation.h"
#include "decl/frame.h"
#include "decl/sizes.h"
#include "decl/tables.h"
#include "front/diagnostics.h"
#include "parse/coercion.h"
#include "parse/expressions.h"
#include "parse/nesting.h"
#include "parse/statement_forms.h"
#include "parse/warnings.h"

void count_waiting_jumps(uint16_t count) {
  if (statement_state().waiting_jumps + count > MAX_WAITING_JUMPS) fatal_error(Msg::OUT_OF_MEMORY);
  statement_state().waiting_jumps = static_cast<uint16_t>(statement_state().waiting_jumps + count);
}

void release_waiting_jumps(uint16_t count) {
  statement_state().waiting_jumps = static_cast<uint16_t>(statement_state().waiting_jumps - count);
}

namespace {

// assignment -> designator "=" expression ";"
// call       -> designator ";"   (a bare call, see compile_designator)
void compile_assignment() {
  Token& token = current_token();
  start_register_tracking();
  Operand target;
  compile_expression_in(ExpressionContext::STATEMENT, target);
  if (token.is(";")) return;
  if (!token.is("=")) fatal_error(Msg::NO_EQUALS);
  Operand value;
  next_token();
  compile_expression(value);
  if (!token.is(";")) fatal_error(Msg::NO_SEMICOLON);
  if (!coerce_operand(target.type, target.ref_level, value)) load_accumulator(value);
  store_operand(target);
}

// inc -> "inc" designator ";"   dec -> "dec" designator ";"
void compile_step(bool up) {
  Token& token = current_token();
  start_register_tracking();
  Operand target;
  next_token();
  compile_expression_in(ExpressionContext::TARGET, target);
  if (target.ref_level != 0) fatal_error(Msg::REFERENCE_NOT_ALLOWED);
  if (!token.is(";")) fatal_error(Msg::NO_SEMICOLON);
  emit_step(target, up);
}

void compile_inc() { compile_step(true); }
void compile_dec() { compile_step(false); }

// The value of "return" in a function with a result: stricter than
// coerce_operand, a reference must have the function's own type and level.
void load_return_value(const FunctionEntry& function, Operand& value) {
  bool loaded = false;
  if (function.ref_level == 0) {
    if (value.ref_level != 0) fatal_error(Msg::REFERENCE_NOT_ALLOWED);
    if (observer() != nullptr) check_fitted_value(function.type, value);
    if (function.type == BYTE_TYPE && value.type == WORD_TYPE) value.type = BYTE_TYPE;
    if (function.type == WORD_TYPE && value.type == BYTE_TYPE) {
      load_widened(value);
      loaded = true;
    }
  } else if (function.ref_level != value.ref_level) {
    fatal_error(Msg::REFERENCE_LEVEL_MISMATCH);
  }
  if (loaded) return;
  if (value.type != function.type) fatal_error(Msg::TYPE_MISMATCH);
  load_accumulator(value);
}

// return -> "return" [ expression ";" ]   (the value only in a function
// with a result)
void compile_return() {
  Token& token = current_token();
  if (!in_function_body()) {
    emit_program_exit();
    return;
  }
  const FunctionEntry& function = tables().functions[frame().current_function];
  if (object_size(function.type, function.ref_level) > 0) {
    start_register_tracking();
    Operand value;
    next_token();
    compile_expression(value);
    if (!token.is(";")) fatal_error(Msg::NO_SEMICOLON);
    load_return_value(function, value);
  }
  emit_frame_exit();
  emit_function_return(frame().params_size);
}

// asm -> "asm" the rest of the line, copied whole without its leading
// blanks and TABs
void compile_asm() { copy_asm_line(); }

struct StatementKeyword {
  const char* keyword;
  void (*compile)();
  uint64_t key = short_word_key(keyword);
};

// Keywords of one first character stand together.
constexpr StatementKeyword STATEMENT_KEYWORDS[] = {
    {"if", compile_if},         {"inc", compile_inc},     {"select", compile_select}, {"repeat", compile_repeat},
    {"return", compile_return}, {"while", compile_while}, {"loop", compile_loop},     {"exit", compile_exit},
    {"dec", compile_dec},       {"asm", compile_asm},
};

// Every keyword is compared as one word, and the look-up by first
// character finds those of one character together.
constexpr bool keyword_table_is_well_formed() {
  for (size_t row = 0; row < std::size(STATEMENT_KEYWORDS); ++row) {
    const char* keyword = STATEMENT_KEYWORDS[row].keyword;
    size_t length = 0;
    while (keyword[length] != '\0') ++length;
    if (length > 7) return false;
    for (size_t earlier = 0; earlier + 1 < row; ++earlier) {
      bool same_first = STATEMENT_KEYWORDS[earlier].keyword[0] == keyword[0];
      if (same_first && STATEMENT_KEYWORDS[row - 1].keyword[0] != keyword[0]) return false;
    }
  }
  return true;
}
static_assert(keyword_table_is_well_formed(), "statement keywords: at most 7 characters, one initial together");

// For each first character, 1 + the row of the first keyword that begins
// with it in STATEMENT_KEYWORDS, 0 for none.
constexpr std::array<uint8_t, 256> make_first_rows() {
  std::array<uint8_t, 256> rows{};
  for (size_t row = std::size(STATEMENT_KEYWORDS); row-- > 0;) {
    rows[static_cast<unsigned char>(STATEMENT_KEYWORDS[row].keyword[0])] = static_cast<uint8_t>(row + 1);
  }
  return rows;
}

constexpr std::array<uint8_t, 256> FIRST_ROWS = make_first_rows();

// The keyword form that `token` begins, or nullptr: its first character
// picks the keywords to compare, each compared as one word.
const StatementKeyword* statement_keyword(const Token& token) {
  const auto first = static_cast<unsigned char>(token.first());
  if (FIRST_ROWS[first] == 0) return nullptr;
  for (size_t row = FIRST_ROWS[first] - 1u; row < std::size(STATEMENT_KEYWORDS); ++row) {
    const StatementKeyword& form = STATEMENT_KEYWORDS[row];
    if (static_cast<unsigned char>(form.keyword[0]) != first) break;
    if (token.has_short_word_key(form.key)) return &form;
  }
  return nullptr;
}

}  // namespace

// statement -> keyword-statement | TYPE declarators ";" | assignment | call
void compile_statement() {
  Token& token = current_token();
  NestingGuard nesting(statement_state().depth, Msg::STATEMENTS_TOO_DEEP);
  if (const StatementKeyword* form = statement_keyword(token)) {
    form->compile();
    return;
  }
  if (uint16_t type = find_type(NameKey::of_padded(token.text)); type < tables().types.count) {
    compile_local_declaration(type);
    return;
  }
  compile_assignment();
}

void compile_statements_until(std::initializer_list<ShortWord> enders) {
  Token& token = current_token();
  for (;;) {
    for (const ShortWord& ender : enders) {
      if (token.is_word(ender)) return;
    }
    compile_statement();
    next_token();
  }
}
