/*
 * Prints a refusal and then traces it back to the source. The message always comes out first; a
 * step that finds nothing ends the report there.
 */
#include "pipeline/refusal_report.h"

#include <cstdio>

#include "common/whole_files.h"
#include "console/asm_origin.h"
#include "console/source_lines.h"

void report_refusal(const AssemblyOutcome& outcome, const std::string& assembly, const SourceFiles& files,
                    const ConsoleDisplay& display) {
  std::FILE* stream = display.stream();
  std::fputs(outcome.message.c_str(), stream);
  std::string source;
  if (outcome.refused_line == 0 || !read_whole_file(files.source_path, source)) return;
  // The .ASM line number is mapped to a source line here, and only that second number is printed
  // below.
  std::optional<AsmStatement> origin = asm_origin(source, assembly, outcome.refused_line);
  if (!origin) return;
  std::optional<std::string> line = compiler_line(source, origin->line);
  std::string text = display.source_text(line.value_or(""));
  std::fprintf(stream, "%s:%d: %s\n", files.source_path.c_str(), origin->line, text.c_str());
}
