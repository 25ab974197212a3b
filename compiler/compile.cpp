#include "compile.h"

#include "compilation.h"
#include "dos/dos_file.h"
#include "front/console.h"
#include "front/diagnostics.h"
#include "front/file_names.h"
#include "front/reader.h"
#include "front/writer.h"
#include "parse/program.h"

namespace {

// Line `number` (1-based) of the source as the reader reads it: CRs dropped,
// the data ending at the first 0x1A; "" when the source has no such line.
std::string source_line_text(const CompileInput& input, const std::string& source_name, uint64_t number) {
  DosFile source;
  std::string_view memory = input.source.value_or(std::string_view{});
  if (!input.source && !source.open_read(source_name, FileMode::TEXT)) return {};
  unsigned char block[16384];
  auto read_block = [&]() -> long {
    if (input.source) return static_cast<long>(read_text_from_memory(memory, block, sizeof block));
    return source.read(block, sizeof block);
  };
  std::string line;
  uint64_t current = 1;
  for (long got; (got = read_block()) > 0;) {
    for (long i = 0; i < got; ++i) {
      if (block[i] == '\n') {
        if (current++ == number) return line;
      } else if (current == number) {
        line.push_back(static_cast<char>(block[i]));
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

void compile_files(const CompileInput& input, const FileNames& names, CompileResult& result) {
  DosFile source;
  if (!input.source) {
    if (!source.open_read(names.source_name, FileMode::TEXT)) return refuse(result, Msg::CANNOT_OPEN);
    // The output name is the source's with its extension replaced, so a
    // source named NAME.ASM (or linked to by one) would be written over.
    if (names_same_file(names.source_name, names.output_name)) return refuse(result, Msg::CANNOT_CREATE);
  }
  DosFile output;
  // The writer stores each line end as CR LF itself. The output replaces an
  // old one when it is closed, at the end or at an error: until then the old
  // output stays whole.
  if (!output.create_replacing(names.output_name, FileMode::BINARY)) return refuse(result, Msg::CANNOT_CREATE);
  result.output_path = resolve_dos_path(names.output_name);
  if (input.source) {
    start_reading_memory(reader(), *input.source, names.module_name);
  } else {
    start_reading(reader(), std::move(source), names.module_name);
  }
  start_writing(writer(), std::move(output));
  try {
    compile_program();
    flush_output();
    console_write_raw("\n");
    if (!close_output()) fatal_error(Msg::WRITE_ERROR);
    reader().source.close();
  } catch (const CompilerExit& exit) {
    result.status = exit.status;
    result.message = exit.message;
    result.message_subject = exit.subject;
    result.line = reader().line_number;
    result.column = error_column();
    result.line_text = source_line_text(input, names.source_name, result.line);
  }
}

}  // namespace

CompileResult compile(const CompileInput& input) {
  CompileResult result;
  ThreadCompilation compilation;
  if (input.console) {
    compilation->console.sink = input.console;
  } else {
    compilation->console.sink = [&result](std::string_view bytes) { result.console.append(bytes); };
  }
  compilation->observer = input.observer;
  if (input.name.size() > MAX_ARGUMENT_LENGTH) {
    refuse(result, Msg::CANNOT_OPEN);
  } else {
    compile_files(input, form_file_names(input.name), result);
  }
  console_flush();
  return result;
}
