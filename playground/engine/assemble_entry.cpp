// engine_assemble: vasm on the compiler's assembly text, its bytes as the
// compiler wrote them (LF or CR LF line ends), for the Veldrin source
// `source` it was compiled from, its bytes as compiled (may be empty). The
// answer is
//   ok           "1" when the program assembled, "0" when a line was refused
//   com          the .COM image (empty when refused)
//   error        the refusal as vasm reports it for PROG.ASM ("vasm:
//                PROG.ASM:LINE: cannot assemble ..."), shown as the tools
//                show a line: UTF-8 when it is, else read as CP866
//   line         the refused line of the assembly text, 0 when none
//   source_line  the source line of the asm statement that line came from,
//                0 when the compiler wrote it itself (or none was refused)
//   explanation  "PROG.VLD:LINE: TEXT" for that source line, as veldrin-build
//                names it below a refusal; empty when there is none
#include <emscripten/emscripten.h>

#include <optional>
#include <string>

#include "console/asm_origin.h"
#include "console/source_lines.h"
#include "console/source_text.h"
#include "build_answers.h"
#include "engine_results.h"
#include "vasm/assembler.h"

namespace {

constexpr const char* ASM_NAME = "PROG.ASM";
constexpr const char* SOURCE_NAME = "PROG.VLD";

void add_source_of_refusal(const std::string& source, const std::string& assembly, int refused_line) {
  std::optional<AsmStatement> origin = asm_origin(source, assembly, refused_line);
  if (!origin) return;
  std::string text = displayed_source_line(compiler_line(source, origin->line).value_or(""));
  add_result_number("source_line", origin->line);
  add_result("explanation", std::string(SOURCE_NAME) + ":" + std::to_string(origin->line) + ": " + text);
}

}  // namespace

Assembly add_assemble_answer(const std::string& assembly, const std::string& source) {
  Assembly program = assemble_program(assembly);
  bool ok = !program.refused;
  add_result_number("ok", ok);
  add_result("com", program.image);
  add_result("error", ok ? "" : "vasm: " + displayed_source_line(describe_assembly_refusal(*program.refused, ASM_NAME)));
  add_result_number("line", ok ? 0 : program.refused->line);
  if (!ok) add_source_of_refusal(source, assembly, program.refused->line);
  return program;
}

extern "C" EMSCRIPTEN_KEEPALIVE int engine_assemble(const char* text, int size, const char* source_text,
                                                    int source_size) {
  clear_results();
  Assembly program = add_assemble_answer(std::string(text, static_cast<size_t>(size)),
                                         std::string(source_text, static_cast<size_t>(source_size)));
  return !program.refused;
}
