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
  Jump exits[MAX_WAITING_JUMPS];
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

// A new label placed on a "nop" line.
Label place_new_label() {
  Label label = new_label();
  emit_label(label);
  return label;
}

// A new label placed, and `jump` resolved to it first.
void place_label_for(Jump jump) {
  Label label = new_label();
  resolve_jump(jump, label);
  emit_label(label);
}

// The head of a loop: the loop becomes the innermost one, and its label,
// which "loop" and the jump back go to, is placed.
void enter_loop(LoopState& loop) {
  loop.block = save_block_state();
  loop.outer = statement_state().loop;
  statement_state().loop = &loop;
  loop.head = place_new_label();
}

// A jump to the end of the innermost loop, resolved when the loop is left.
void emit_loop_exit(LoopState& loop) {
  count_waiting_jumps(1);
  loop.exits[loop.exit_count++] = emit_forward_jump();
}

// The end of a loop: the jump back to the head, the exits resolved to
// `exit_label` (the last first) and the label placed, and the enclosing loop
// innermost again.
void leave_loop(LoopState& loop, Label exit_label) {
  emit_jump(loop.head);
  release_waiting_jumps(loop.exit_count);
  while (loop.exit_count > 0) resolve_jump(loop.exits[--loop.exit_count], exit_label);
  emit_label(exit_label);
  statement_state().loop = loop.outer;
  restore_block_state(loop.block);
}

}  // namespace

Label compile_condition(Token& token, const char* follower, Msg missing) {
  start_register_tracking();
  Operand condition;
  compile_expression(token, condition);
  if (!token.is(follower)) fatal_error(missing);
  if (condition.ref_level != 0) fatal_error(Msg::REFERENCE_NOT_ALLOWED);
  if (condition.type != BOOLEAN_TYPE) fatal_error(Msg::CONDITION_REQUIRED);
  load_accumulator(condition);
  Label if_true = new_label();
  emit_jump_if_true(if_true);
  return if_true;
}

// if -> "if" condition "then" statements [ "else" statements ] "end"
void compile_if(Token& token) {
  Label then_label = compile_condition(next_token(token), "then", Msg::NO_THEN);
  Jump skip = emit_forward_jump();
  emit_label(then_label);
  BlockState block = save_block_state();
  compile_statements_until(next_token(token), {"else", "end"});
  if (token.is("else")) {
    Jump over_else = emit_forward_jump();
    place_label_for(skip);
    restore_block_state(block);
    skip = over_else;
    compile_statements_until(next_token(token), {"end"});
  }
  restore_block_state(block);
  place_label_for(skip);
}

// select -> "select" { "case" condition ":" statements }
//           [ "default" ":" statements ] "end"
void compile_select(Token& token) {
  BlockState block = save_block_state();
  std::array<Jump, MAX_SELECT_JUMPS> to_end;
  uint16_t end_jumps = 0;
  bool pending = false;  // a case whose false jump is still open at `false_jump`
  Jump false_jump;
  next_token(token);
  while (!token.is("end")) {
    if (pending) {
      if (end_jumps >= MAX_SELECT_JUMPS) fatal_error(Msg::OUT_OF_MEMORY);
      to_end[end_jumps++] = emit_forward_jump();
      place_label_for(false_jump);
    }
    restore_block_state(block);
    if (token.is("default")) {
      if (!next_token(token).is(":")) fatal_error(Msg::NO_COLON);
      compile_statements_until(next_token(token), {"end"});
      pending = false;
    } else if (token.is("case")) {
      Label case_label = compile_condition(next_token(token), ":", Msg::NO_COLON);
      false_jump = emit_forward_jump();
      emit_label(case_label);
      compile_statements_until(next_token(token), {"case", "default", "end"});
      pending = true;
    } else {
      fatal_error(Msg::NO_CASE);
    }
  }
  Label end_label = new_label();
  while (end_jumps > 0) resolve_jump(to_end[--end_jumps], end_label);
  if (pending) resolve_jump(false_jump, end_label);
  emit_label(end_label);
  restore_block_state(block);
}

// repeat -> "repeat" statements "until" condition ";"
void compile_repeat(Token& token) {
  LoopState loop;
  enter_loop(loop);
  compile_statements_until(next_token(token), {"until"});
  // Tested before the body's locals vanish: the condition may use them. Its
  // TRUE case jumps to the exit label.
  Label exit_label = compile_condition(next_token(token), ";", Msg::NO_SEMICOLON);
  leave_loop(loop, exit_label);
}

// while -> "while" condition "do" statements "end"   (the FALSE case is an
// exit of the loop)
void compile_while(Token& token) {
  LoopState loop;
  enter_loop(loop);
  Label body_label = compile_condition(next_token(token), "do", Msg::NO_DO);
  emit_loop_exit(loop);
  emit_label(body_label);
  compile_statements_until(next_token(token), {"end"});
  leave_loop(loop, new_label());
}

// loop -> "loop"   (back to the head of the innermost loop)
void compile_loop(Token&) {
  if (statement_state().loop == nullptr) fatal_error(Msg::LOOP_EXIT_OUTSIDE);
  emit_jump(statement_state().loop->head);
}

// exit -> "exit"   (to the end of the innermost loop)
void compile_exit(Token&) {
  if (statement_state().loop == nullptr) fatal_error(Msg::LOOP_EXIT_OUTSIDE);
  emit_loop_exit(*statement_state().loop);
}
