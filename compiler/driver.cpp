#include "driver.h"

#include <string>

#include "codegen/call_sites.h"
#include "codegen/registers.h"
#include "decl/frame.h"
#include "decl/tables.h"
#include "front/console.h"
#include "front/diagnostics.h"
#include "front/file_names.h"
#include "front/reader.h"
#include "front/writer.h"
#include "parse/program.h"
#include "parse/statements.h"

namespace {

void show_usage() {
  console_write_message(Msg::BANNER);
  console_write_message(Msg::BANNER_SECOND);
  console_write_message(Msg::USAGE);
}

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

int compile(const FileNames& names) {
  DosFile source;
  if (!source.open_read(names.source_name, FileMode::TEXT)) {
    console_write_message(Msg::CANNOT_OPEN);
    return 1;
  }
  // The output name is the source's with its extension replaced, so a
  // source named NAME.ASM (or linked to by one) would be written over.
  if (names_same_file(names.source_name, names.output_name)) {
    console_write_message(Msg::CANNOT_CREATE);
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
  reset_reader(std::move(source), names.module_name);
  reset_writer(std::move(output));
  try {
    compile_program();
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
