// The structured statements: if, select, repeat, while, loop and exit.
// Control flow is written as labelled "nop" lines and jumps. A conditional
// jump only ever skips the one "jmp" behind it; every forward "jmp" is first
// written as a placeholder and patched once its label exists. Loop exits
// ("exit" and the false case of "while") wait in the loop's own state for
// its exit label.
//
// Each block (a branch, a clause, a loop body) saves the locals' extent when
// it begins and puts it back when it ends, so its locals vanish with it and
// sibling blocks share their frame bytes; frame_size keeps the largest.
#include <array>

#include "codegen/branches.h"
#include "codegen/loads.h"
#include "codegen/registers.h"
#include "compilation.h"
#include "decl/declaration_reports.h"
#include "decl/frame.h"
#include "decl/tables.h"
#include "front/diagnostics.h"
#include "parse/expressions.h"
#include "parse/statement_forms.h"
#include "parse/statements.h"

// The extent of the locals when a block begins.
struct BlockState {
  uint16_t locals_size;
  uint16_t local_count;
  uint16_t dim_count;
};

// A loop being compiled: the block it opens, its head, the jumps to its end
// waiting for the exit label, and the loop around it.
struct LoopState {
  BlockState block;
  Label head = 0;
  Fixup exits[MAX_WAITING_JUMPS];
  uint16_t exit_count = 0;
  LoopState* outer = nullptr;
};

namespace {

// Jumps to the end of one "select" that can be open at once.
constexpr uint16_t MAX_SELECT_JUMPS = 64;

BlockState save_block_state() { return {frame().locals_size, tables().locals.count, tables().dims.count}; }

void restore_block_state(const BlockState& block) {
  frame().locals_size = block.locals_size;
  if (tables().locals.count > block.local_count) {
    tables().locals.truncate(block.local_count);
    observe_scope_closed(block.local_count);
  }
  tables().dims.count = block.dim_count;
}

// The head of a loop: the loop becomes the innermost one, and its label,
// which "loop" and the jump back go to, is placed.
void enter_loop(LoopState& loop) {
  loop.block = save_block_state();
  loop.outer = statement_state().loop;
  statement_state().loop = &loop;
  loop.head = new_label();
  place_label(loop.head);
}

// A jump to the end of the innermost loop, resolved when the loop is left.
void emit_loop_exit(LoopState& loop) {
  count_waiting_jumps(1);
  loop.exits[loop.exit_count++] = emit_fixup(FixupKind::JUMP);
}

// The end of a loop: the jump back to the head, the exits resolved to
// `exit_label` (the last first) and the label placed, and the enclosing loop
// innermost again.
void leave_loop(LoopState& loop, Label exit_label) {
  emit_jump(loop.head);
  release_waiting_jumps(loop.exit_count);
  while (loop.exit_count > 0) resolve_fixup(loop.exits[--loop.exit_count], exit_label);
  place_label(exit_label);
  statement_state().loop = loop.outer;
  restore_block_state(loop.block);
}

}  // namespace

Label compile_condition(const ShortWord& follower, Msg missing) {
  Token& token = current_token();
  start_register_tracking();
  Operand condition;
  compile_expression(condition);
  if (!token.is_word(follower)) fatal_error(missing);
  if (condition.ref_level != 0) fatal_error(Msg::REFERENCE_NOT_ALLOWED);
  if (condition.type != BOOLEAN_TYPE) fatal_error(Msg::CONDITION_REQUIRED);
  load_accumulator(condition);
  Label if_true = new_label();
  emit_jump_if_true(if_true);
  return if_true;
}

// if -> "if" condition "then" statements [ "else" statements ] "end"
void compile_if() {
  Token& token = current_token();
  next_token();
  Label then_label = compile_condition("then", Msg::NO_THEN);
  Fixup skip = emit_fixup(FixupKind::JUMP);
  place_label(then_label);
  BlockState block = save_block_state();
  next_token();
  compile_statements_until({"else", "end"});
  if (token.is("else")) {
    Fixup over_else = emit_fixup(FixupKind::JUMP);
    Label else_label = new_label();
    resolve_fixup(skip, else_label);
    place_label(else_label);
    restore_block_state(block);
    skip = over_else;
    next_token();
    compile_statements_until({"end"});
  }
  restore_block_state(block);
  Label end_label = new_label();
  resolve_fixup(skip, end_label);
  place_label(end_label);
}

// select -> "select" { "case" condition ":" statements }
//           [ "default" ":" statements ] "end"
void compile_select() {
  Token& token = current_token();
  BlockState block = save_block_state();
  std::array<Fixup, MAX_SELECT_JUMPS> to_end;
  uint16_t end_jumps = 0;
  bool pending = false;  // a case whose false jump is still open at `false_jump`
  Fixup false_jump;
  next_token();
  while (!token.is("end")) {
    if (pending) {
      if (end_jumps >= MAX_SELECT_JUMPS) fatal_error(Msg::OUT_OF_MEMORY);
      to_end[end_jumps++] = emit_fixup(FixupKind::JUMP);
      Label next_case = new_label();
      resolve_fixup(false_jump, next_case);
      place_label(next_case);
    }
    restore_block_state(block);
    if (token.is("default")) {
      if (!next_token().is(":")) fatal_error(Msg::NO_COLON);
      next_token();
      compile_statements_until({"end"});
      pending = false;
    } else if (token.is("case")) {
      next_token();
      Label case_label = compile_condition(":", Msg::NO_COLON);
      false_jump = emit_fixup(FixupKind::JUMP);
      place_label(case_label);
      next_token();
      compile_statements_until({"case", "default", "end"});
      pending = true;
    } else {
      fatal_error(Msg::NO_CASE);
    }
  }
  Label end_label = new_label();
  while (end_jumps > 0) resolve_fixup(to_end[--end_jumps], end_label);
  if (pending) resolve_fixup(false_jump, end_label);
  place_label(end_label);
  restore_block_state(block);
}

// repeat -> "repeat" statements "until" condition ";"
void compile_repeat() {
  LoopState loop;
  enter_loop(loop);
  next_token();
  compile_statements_until({"until"});
  // Tested before the body's locals vanish: the condition may use them. Its
  // TRUE case jumps to the exit label.
  next_token();
  Label exit_label = compile_condition(";", Msg::NO_SEMICOLON);
  leave_loop(loop, exit_label);
}

// while -> "while" condition "do" statements "end"   (the FALSE case is an
// exit of the loop)
void compile_while() {
  LoopState loop;
  enter_loop(loop);
  next_token();
  Label body_label = compile_condition("do", Msg::NO_DO);
  emit_loop_exit(loop);
  place_label(body_label);
  next_token();
  compile_statements_until({"end"});
  leave_loop(loop, new_label());
}

// loop -> "loop"   (back to the head of the innermost loop)
void compile_loop() {
  if (statement_state().loop == nullptr) fatal_error(Msg::LOOP_EXIT_OUTSIDE);
  emit_jump(statement_state().loop->head);
}

// exit -> "exit"   (to the end of the innermost loop)
void compile_exit() {
  if (statement_state().loop == nullptr) fatal_error(Msg::LOOP_EXIT_OUTSIDE);
  emit_loop_exit(*statement_state().loop);
}
