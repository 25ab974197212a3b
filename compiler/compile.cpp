#include "compile.h"

#include "codegen/call_sites.h"
#include "codegen/registers.h"
#include "decl/frame.h"
#include "decl/tables.h"
#include "dos/dos_file.h"
#include "front/console.h"
#include "front/diagnostics.h"
#include "front/file_names.h"
#include "front/observer_hook.h"
#include "front/reader.h"
#include "front/writer.h"
#include "parse/program.h"
#include "parse/statements.h"

CompileObserver* active_observer = nullptr;

namespace {

// The initial state of every layer; the reader and the writer are set when
// the files are open.
void reset_compiler_state() {
  reset_tables();
  reset_frame();
  reset_call_sites();
  reset_statement_state();
  reset_registers();
  enter_predefined_types();
}

// Line `number` (1-based) of the source as the reader reads it: CRs dropped,
// the data ending at the first 0x1A; "" when the source has no such line.
std::string source_line_text(const std::string& source_name, uint64_t number) {
  DosFile source;
  if (!source.open_read(source_name, FileMode::TEXT)) return {};
  std::string line;
  uint64_t current = 1;
  char block[16384];
  for (long got; (got = source.read(block, sizeof block)) > 0;) {
    for (long i = 0; i < got; ++i) {
      if (block[i] == '\n') {
        if (current++ == number) return line;
      } else if (current == number) {
        line.push_back(block[i]);
      }
    }
  }
  return line;
}

void refuse(CompileResult& result, Msg id) {
  console_write_message(id);
  result.status = 1;
  result.message = id;
}

void compile_files(const FileNames& names, CompileResult& result) {
  DosFile source;
  if (!source.open_read(names.source_name, FileMode::TEXT)) return refuse(result, Msg::CANNOT_OPEN);
  // The output name is the source's with its extension replaced, so a
  // source named NAME.ASM (or linked to by one) would be written over.
  if (names_same_file(names.source_name, names.output_name)) return refuse(result, Msg::CANNOT_CREATE);
  DosFile output;
  // The writer stores each line end as CR LF itself. The output replaces an
  // old one when it is closed, at the end or at an error: until then the old
  // output stays whole.
  if (!output.create_replacing(names.output_name, FileMode::BINARY)) return refuse(result, Msg::CANNOT_CREATE);
  result.output_path = resolve_dos_path(names.output_name);
  reset_compiler_state();
  reset_reader(std::move(source), names.module_name);
  reset_writer(std::move(output));
  try {
    compile_program();
    flush_output();
    console_write_raw("\n");
    if (!close_output()) fatal_error(Msg::WRITE_ERROR);
    reader.source.close();
  } catch (const CompilerExit& exit) {
    result.status = exit.status;
    result.message = exit.message;
    result.message_subject = exit.subject;
    result.line = reader.line_number;
    result.column = error_column();
    result.line_text = source_line_text(names.source_name, result.line);
  }
}

}  // namespace

CompileResult compile(const CompileInput& input) {
  CompileResult result;
  if (input.console) {
    console_set_sink(input.console);
  } else {
    console_set_sink([&result](std::string_view bytes) { result.console.append(bytes); });
  }
  active_observer = input.observer;
  if (input.name.size() > MAX_ARGUMENT_LENGTH) {
    refuse(result, Msg::CANNOT_OPEN);
  } else {
    compile_files(form_file_names(input.name), result);
  }
  active_observer = nullptr;
  console_flush();
  console_set_sink({});
  return result;
}
