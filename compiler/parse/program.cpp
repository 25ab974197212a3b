#include "parse/program.h"

#include "codegen/frames.h"
#include "compilation.h"
#include "decl/declaration_reports.h"
#include "decl/declarations.h"
#include "decl/frame.h"
#include "decl/tables.h"
#include "front/diagnostics.h"
#include "front/reader.h"
#include "parse/statements.h"

namespace {

// BODY "end" under `label`: the frame entry, the statements, the frame size
// patched into the entry, and the frame exit. The caller has set the frame
// state and writes what follows the exit.
void compile_body(Label label) {
  Fixup frame_size = emit_frame_entry(label);
  next_token();
  compile_statements_until({"end"});
  resolve_fixup(frame_size, frame().frame_size);
  emit_frame_exit();
}

// The body of a function, its label entered before the statements (a
// recursive call needs it); the return removes the arguments.
void compile_function_body(uint16_t function) {
  enter_function_frame(function);
  Label label = new_label();
  tables().functions[function].label = label;
  observe_body_begun(label, tables().functions[function].source_line);
  compile_body(label);
  emit_function_return(frame().params_size);
  observe_body_ended(frame().frame_size, reader().line_number);
}

// main-program -> "begin" { statement } "end"
void compile_main_program(Fixup to_main) {
  uint64_t source_line = reader().line_number;
  Label label = new_label();
  resolve_fixup(to_main, label);
  release_waiting_jumps(1);
  enter_main_program_frame();
  observe_body_begun(label, source_line);
  compile_body(label);
  emit_program_exit();
  observe_body_ended(frame().frame_size, reader().line_number);
}

void compile_top_level(Fixup to_main) {
  Token& token = current_token();
  for (;;) {
    next_token();
    if (token.is("begin")) {
      compile_main_program(to_main);
      return;
    }
    if (token.is("define")) {
      compile_constant_declaration();
    } else if (token.is("struct")) {
      compile_structure_declaration();
    } else if (uint16_t type = find_type(token.text); type < tables().types.count) {
      uint16_t function = compile_global_declaration(type);
      if (function != NO_BODY) compile_function_body(function);
    } else {
      fatal_error(Msg::UNDEFINED_NAME);
    }
  }
}

}  // namespace

void compile_program() {
  count_waiting_jumps(1);  // the head's jump to the main program, until "begin"
  Fixup to_main = emit_program_head();
  compile_top_level(to_main);
  emit_program_tail();
}
