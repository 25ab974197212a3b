// engine_assemble: vasm on the compiler's assembly text, given as UTF-8 with
// LF or CR LF line ends (encoded to CP866 first, so strings keep the bytes
// the compiler wrote). The answer is
//   ok     "1" when the program assembled, "0" when a line was refused
//   com    the .COM image (empty when refused)
//   error  the refusal as vasm reports it for PROG.ASM, decoded to UTF-8
//   line   the refused line, 0 when none
#include <emscripten/emscripten.h>

#include "engine_results.h"
#include "front/cp866.h"
#include "vasm/assembler.h"

extern "C" EMSCRIPTEN_KEEPALIVE int engine_assemble(const char* text, int size) {
  clear_results();
  Assembly assembly = assemble_program(encode_cp866(std::string_view(text, static_cast<size_t>(size))));
  bool ok = !assembly.refused;
  add_result_number("ok", ok);
  add_result("com", assembly.image);
  add_result("error", ok ? "" : decode_cp866(describe_assembly_refusal(*assembly.refused, "PROG.ASM")));
  add_result_number("line", ok ? 0 : assembly.refused->line);
  return ok;
}
