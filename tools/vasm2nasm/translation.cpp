/*
 * Joins the program reader to the nasm writer: each line read_program hands over is appended as
 * nasm text.
 */
#include "vasm2nasm/translation.h"

#include "vasm2nasm/nasm_text.h"

ProgramTranslation translate_program(std::string_view source, std::string_view source_name) {
  ProgramTranslation result;
  // The %line directive numbers the line after it 1, stepping by one, so the head itself is not
  // counted.
  std::string nasm = "bits 16\ncpu 8086\n%line 0+1 " + std::string(source_name) + "\n";
  result.refused = read_program(source, [&](int, const ProgramLine& line) { nasm += nasm_line(line) + "\n"; });
  if (!result.refused) result.nasm = std::move(nasm);
  return result;
}

std::string describe_refusal(const RefusedLine& refused, std::string_view source_name) {
  return std::string(source_name) + ":" + std::to_string(refused.line) + ": cannot translate \"" + refused.text +
         "\": " + refused.reason;
}

std::string translate_line(std::string_view line) { return nasm_line(check_line(line)); }
