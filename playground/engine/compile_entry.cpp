// engine_compile: one run of the compiler on a source's bytes, taken as they
// are, as the command line takes a file's (the page gives its text as
// UTF-8). compile() runs in a fresh directory on those bytes, given in
// memory under the name NAME, and the answer is
//   status       the compiler's exit status
//   asm_bytes    the .ASM it wrote, its bytes (empty when it wrote none)
//   asm          the same for a display: LF line ends, UTF-8 when it is,
//                else read as CP866
//   source_lines for each line of the .ASM, the source line being read when
//                it was written (0 for none): 32-bit little-endian numbers
//   console      its console decoded, each line as a terminal leaves it
//                (of the progress text rewritten in place, the last state)
//   message, meaning  the message the console ends with (without its line
//                end) and its English meaning (absent when there is none)
//   line         the source line of a compilation error, 0 when none
//   explanation  console_explanation's lines for the console
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/whole_files.h"
#include "console/console_reading.h"
#include "console/source_text.h"
#include "dos/dos_file.h"
#include "compile.h"
#include "build_answers.h"
#include "engine_results.h"
#include "scratch_directory.h"
#include "text/cp866.h"

namespace {

// What a terminal shows of the console: within each line, a carriage
// return goes back to its start, and every rewrite is as long as the last.
std::string as_shown(std::string_view console) {
  std::string shown;
  size_t start = 0;
  while (start <= console.size()) {
    size_t end = console.find('\n', start);
    std::string_view line = console.substr(start, end == std::string_view::npos ? end : end - start);
    size_t rewrite = line.rfind('\r');
    shown += line.substr(rewrite == std::string_view::npos ? 0 : rewrite + 1);
    if (end == std::string_view::npos) break;
    shown += '\n';
    start = end + 1;
  }
  return shown;
}

// The source line of each .ASM line, as the compiler reports them.
struct SourceLineMap : CompileObserver {
  std::vector<uint32_t> lines;
  void line_written(uint32_t asm_line, uint64_t source_line) override {
    if (asm_line == 0) return;
    if (lines.size() < asm_line) lines.resize(asm_line);
    lines[asm_line - 1] = static_cast<uint32_t>(source_line);
  }
};

// Little-endian, as WebAssembly's memory is.
std::string packed_lines(const std::vector<uint32_t>& lines) {
  std::string packed;
  packed.reserve(lines.size() * 4);
  for (uint32_t line : lines) {
    for (int shift = 0; shift < 32; shift += 8) packed.push_back(static_cast<char>(line >> shift));
  }
  return packed;
}

// CR LF line ends as LF.
std::string with_lf_line_ends(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines.push_back(text[i]);
  }
  return lines;
}

// The .ASM the compiler wrote; empty when it wrote none.
std::string written_output(const CompileResult& result) {
  std::string output;
  if (!result.output_path.empty()) read_whole_file(result.output_path, output);
  return output;
}

void add_console_reading(const std::string& console, const std::string& source, const std::string& name,
                         uint32_t column) {
  add_result("console", as_shown(decode_cp866(console)));
  ConsoleReading reading = read_console(console);
  if (reading.message) {
    std::string_view text = reading.message->text;
    while (text.ends_with('\n')) text.remove_suffix(1);
    add_result("message", text);
    add_result("meaning", reading.message->english);
  }
  add_result_number("line", reading.line);
  add_result("explanation", console_explanation(console, source, name, column));
}

}  // namespace

void add_compile_answer(const CompileResult& result, const std::string& source, const std::string& name,
                        const std::vector<uint32_t>& source_lines) {
  add_result_number("status", result.status);
  std::string assembly = written_output(result);
  add_result("asm_bytes", assembly);
  add_result("asm", with_lf_line_ends(displayed_source_line(assembly)));
  add_result("source_lines", packed_lines(source_lines));
  add_console_reading(result.console, source, name, result.column);
}

extern "C" EMSCRIPTEN_KEEPALIVE int engine_compile(const char* name, const char* source_text, int source_size) {
  clear_results();
  std::string source_name = name;
  std::string source(source_text, static_cast<size_t>(source_size));
  ScratchDirectory directory("/compile");

  SourceLineMap map;
  CompileInput input;
  input.name = source_name;
  input.source = source;
  input.observer = &map;
  CompileResult result = compile(input);
  add_compile_answer(result, source, source_name, map.lines);
  return result.status;
}
