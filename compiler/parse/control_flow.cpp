// The structured statements: if, select, repeat, while, loop and exit.
// Control flow is written as labelled "nop" lines and jumps. A conditional
// jump only ever skips the one "jmp" behind it; every forward "jmp" is first
// written as a placeholder and patched once its label exists. Loop exits
// ("exit" and the false case of "while") wait on patch_stack for the exit
// label of the innermost loop.
//
// Each block (a branch, a clause, a loop body) saves the locals' extent when
// it begins and puts it back when it ends, so its locals vanish with it and
// sibling blocks share their frame bytes; frame_size keeps the largest.
#include <array>
#include <string>

#include "codegen/loads.h"
#include "codegen/registers.h"
#include "decl/tables.h"
#include "front/diagnostics.h"
#include "front/writer.h"
#include "parse/expressions.h"
#include "parse/statement_forms.h"
#include "parse/statements.h"

namespace {

// Jumps to the end of one "select" that can be open at once.
constexpr uint16_t MAX_SELECT_JUMPS = 64;

struct BlockState {
  uint16_t locals_size;
  uint16_t local_count;
  uint16_t dim_count;
};

BlockState save_block_state() { return {frame.locals_size, LocalTable.count, DimTable.count}; }

void restore_block_state(const BlockState& block) {
  frame.locals_size = block.locals_size;
  LocalTable.truncate(block.local_count);
  DimTable.count = block.dim_count;
}

// A loop's block together with the enclosing loop's head and exits.
struct LoopState {
  BlockState block;
  uint16_t loop_label;
  uint16_t patch_count;
};

// Places `label_counter` as a label on a "nop" line and takes it.
uint16_t place_label() {
  uint16_t label = writer.label_counter;
  emit_line(label, "nop");
  increase_label_counter();
  return label;
}

// A placeholder "jmp", patched later with patch_jump.
PatchSite emit_forward_jump() {
  PatchSite site = mark_patch_site();
  emit_jump(0);
  return site;
}

// Places a label and points the jump at `site` to it.
void place_label_for(PatchSite site) {
  uint16_t label = writer.label_counter;
  emit_line(label, "nop");
  patch_jump(site, label);
  increase_label_counter();
}

// The head of a loop: saves the enclosing loop's state and places the label
// that "loop" and the jump back go to.
LoopState enter_loop() {
  LoopState saved{save_block_state(), statement_state.loop_label, patch_stack.patch_count};
  statement_state.loop_label = place_label();
  return saved;
}

// The end of a loop: the jump back to the head, the exit label, the exits
// of this loop patched to it, and the enclosing loop's state again.
void leave_loop(const LoopState& saved) {
  emit_jump(statement_state.loop_label);
  uint16_t exit_label = writer.label_counter;
  emit_line(exit_label, "nop");
  while (patch_stack.patch_count > saved.patch_count) {
    patch_jump(PatchSite{pop_patch()}, exit_label);
  }
  increase_label_counter();
  statement_state.loop_label = saved.loop_label;
  restore_block_state(saved.block);
}

}  // namespace

void compile_condition(Token& token, const char* follower, Msg missing) {
  reset_registers();
  Operand condition;
  compile_expression(0, next_token(token), condition);
  if (!token.is(follower)) fatal_error(missing);
  if (condition.ref_level != 0) fatal_error(Msg::REFERENCE_NOT_ALLOWED);
  if (condition.type != BOOLEAN_TYPE) fatal_error(Msg::CONDITION_REQUIRED);
  load_accumulator(condition);
  emit_line(0, "or      AL,AL");
  emit_line(0, std::string("jnz     @") + decimal_text(writer.label_counter, 5));
}

// if -> "if" condition "then" statements [ "else" statements ] "end"
void compile_if(Token& token) {
  compile_condition(token, "then", Msg::NO_THEN);
  PatchSite skip = emit_forward_jump();
  place_label();
  BlockState block = save_block_state();
  compile_statements_until(token, {"else", "end"});
  if (token.is("else")) {
    PatchSite over_else = emit_forward_jump();
    place_label_for(skip);
    restore_block_state(block);
    skip = over_else;
    compile_statements_until(token, {"end"});
  }
  restore_block_state(block);
  place_label_for(skip);
}

// select -> "select" { "case" condition ":" statements }
//           [ "default" ":" statements ] "end"
void compile_select(Token& token) {
  BlockState block = save_block_state();
  std::array<PatchSite, MAX_SELECT_JUMPS> to_end;
  uint16_t end_jumps = 0;
  bool pending = false;  // a case whose false jump is still open at `false_jump`
  PatchSite false_jump;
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
      compile_statements_until(token, {"end"});
      pending = false;
    } else if (token.is("case")) {
      compile_condition(token, ":", Msg::NO_COLON);
      false_jump = emit_forward_jump();
      place_label();
      compile_statements_until(token, {"case", "default", "end"});
      pending = true;
    } else {
      fatal_error(Msg::NO_CASE);
    }
  }
  uint16_t end_label = writer.label_counter;
  emit_line(end_label, "nop");
  while (end_jumps > 0) patch_jump(to_end[--end_jumps], end_label);
  if (pending) patch_jump(false_jump, end_label);
  increase_label_counter();
  restore_block_state(block);
}

// repeat -> "repeat" statements "until" condition ";"
void compile_repeat(Token& token) {
  LoopState saved = enter_loop();
  compile_statements_until(token, {"until"});
  // Tested before the body's locals vanish: the condition may use them.
  compile_condition(token, ";", Msg::NO_SEMICOLON);
  leave_loop(saved);
}

// while -> "while" condition "do" statements "end"
void compile_while(Token& token) {
  LoopState saved = enter_loop();
  compile_condition(token, "do", Msg::NO_DO);
  push_patch(static_cast<uint32_t>(seek_output(0)));
  emit_jump(0);
  place_label();
  compile_statements_until(token, {"end"});
  leave_loop(saved);
}

// loop -> "loop"   (back to the head of the innermost loop)
void compile_loop(Token&) {
  if (statement_state.loop_label == 0) fatal_error(Msg::LOOP_EXIT_OUTSIDE);
  emit_jump(statement_state.loop_label);
}

// exit -> "exit"   (to the end of the innermost loop)
void compile_exit(Token&) {
  if (statement_state.loop_label == 0) fatal_error(Msg::LOOP_EXIT_OUTSIDE);
  push_patch(static_cast<uint32_t>(seek_output(0)));
  emit_jump(0);
}
