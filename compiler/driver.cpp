#include "driver.h"

#include <string>

#include "decl/declarations.h"
#include "decl/tables.h"
#include "front/console.h"
#include "front/diagnostics.h"
#include "front/file_names.h"
#include "front/reader.h"
#include "front/writer.h"
#include "codegen/registers.h"
#include "parse/statements.h"

namespace {

void show_usage() {
  console_write_message(Msg::BANNER);
  console_write_message(Msg::BANNER_SECOND);
  console_write_message(Msg::USAGE);
}

// The driver's initial-state list, in its order; the reader and the label
// counter are set when the files are open.
void reset_compiler_state() {
  reset_tables();
  reset_statement_state();
  reset_registers();
  enter_predefined_types();
}

// code segment ... mov SS,DX, then the placeholder jump to the main program.
void write_head() {
  emit_line(0, "code    segment");
  emit_line(0, "assume  CS:code");
  emit_line(0, "org     100H");
  emit_line(ENTRY_LABEL, "mov     DX,CS");
  emit_line(0, "add     DX,4096");
  emit_line(0, "mov     DS,DX");
  emit_line(0, "add     DX,4096");
  emit_line(0, "mov     SS,DX");
  increase_label_counter();
  push_patch(static_cast<uint32_t>(seek_output(0)));
  emit_jump(0);
}

// The frame state of a body that is no function.
void enter_main_program_frame() {
  frame.current_function = FunctionTable.count;
  frame.result_size = 0;
  frame.params_size = 0;
  frame.frame_size = 0;
  frame.locals_size = 0;
  LocalTable.truncate(0);
}

// main-program -> "begin" { statement } "end"
void compile_main_program(Token& token) {
  seek_output(pop_patch());
  emit_jump(writer.label_counter);
  enter_main_program_frame();
  compile_body(token);
  emit_line(0, "mov     AX,4C00H");
  emit_line(0, "int     21H");
}

// program -> { "define" ... | "struct" ... | TYPE declaration } main-program
void compile_top_level() {
  Token& token = reader.token;
  for (;;) {
    next_token(token);
    if (token.is("begin")) {
      compile_main_program(token);
      return;
    }
    if (token.is("define")) {
      compile_constant_declaration(token);
    } else if (token.is("struct")) {
      compile_structure_declaration(token);
    } else if (uint16_t type = find_type(token.text); type < TypeTable.count) {
      compile_global_declaration(type, token);
    } else {
      fatal_error(Msg::UNDEFINED_NAME);
    }
  }
}

// Rewrites every placeholder call, the most recently recorded first.
void resolve_placeholder_calls() {
  while (CallPatchTable.count > 0) {
    const CallPatch& patch = CallPatchTable[--CallPatchTable.count];
    const FunctionEntry& callee = FunctionTable[patch.function];
    if (callee.label == 0) {
      fatal_error_text(std::string(callee.name.text) + message_text(Msg::FUNCTION_UNDEFINED));
    }
    seek_output(patch.position);
    emit_line(0, std::string("call    near ptr @") + decimal_text(callee.label, 5));
  }
  seek_output(0);
}

// One "db" line per string of the pool, label 65535 on the first.
void write_string_pool() {
  uint16_t label = STRING_POOL_LABEL;
  size_t offset = 0;
  while (offset < string_pool.string_pool_size) {
    std::string text(reinterpret_cast<const char*>(string_pool.bytes + offset));
    emit_line(label, "db      \"" + text + "\",0");
    label = 0;
    offset += text.size() + 1;
  }
}

void write_tail() {
  resolve_placeholder_calls();
  write_string_pool();
  emit_line(0, "code    ends");
  emit_line(0, "end     @00001");
}

int compile(const FileNames& names) {
  DosFile source;
  if (!source.open_read(names.source_name, FileMode::TEXT)) {
    console_write_message(Msg::CANNOT_OPEN);
    return 1;
  }
  DosFile output;
  // The writer stores each line end as CR LF itself. An old output is
  // written over in place rather than truncated first; it ends the same.
  if (!output.create_over(names.output_name, FileMode::BINARY, source)) {
    console_write_message(Msg::CANNOT_CREATE);
    return 1;
  }
  reset_compiler_state();
  reset_reader(std::move(source), names.module_name.c_str());
  reset_writer(std::move(output));
  try {
    write_head();
    reader.line_number = 1;
    compile_top_level();
    write_tail();
    flush_output();
    console_write_raw("\n");
    if (!close_output()) fatal_error(Msg::WRITE_ERROR);
    reader.source.close();
  } catch (const CompilerExit& exit) {
    return exit.status;
  }
  return 0;
}

}  // namespace

int run_compiler(int argc, const char* const* argv) {
  int status;
  if (argc < 2) {
    show_usage();
    status = 1;
  } else if (std::string(argv[1]).size() > MAX_ARGUMENT_LENGTH) {
    console_write_message(Msg::CANNOT_OPEN);
    status = 1;
  } else {
    status = compile(form_file_names(argv[1]));
  }
  console_flush();
  return status;
}
