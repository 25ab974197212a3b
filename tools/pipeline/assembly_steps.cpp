/*
 * Turns the assembler's result into a .COM file and an outcome. A refused line returns before the
 * file is touched, a failed write returns a file failure, and only a written image is measured.
 */
#include "pipeline/assembly_steps.h"

#include <errno.h>

#include "common/whole_files.h"
#include "pipeline/tool_status.h"

namespace {

constexpr uint32_t COM_ORIGIN = 0x100;
constexpr const char* STRING_POOL_LABEL = "@65535";  // the compiler puts its strings from here on

AssemblyOutcome refused(const RefusedLine& line, const std::string& asm_name) {
  AssemblyOutcome outcome;
  outcome.status = STATUS_ASSEMBLY_REFUSED;
  outcome.refused_line = line.line;
  outcome.message = "vasm: " + describe_assembly_refusal(line, asm_name) + "\n";
  return outcome;
}

AssemblyOutcome not_written(const std::string& com_path) {
  AssemblyOutcome outcome;
  outcome.status = STATUS_FILE_FAILURE;
  outcome.message = std::string(program_invocation_short_name) + ": " + file_failure("create", com_path) + "\n";
  return outcome;
}

// Label addresses count from 100H, where the image's first byte lies. With an image of 112 bytes
// and strings at 150H, the code is 150H - 100H = 80 bytes and the strings are 112 - 80 = 32.
AssemblyOutcome measured(const Assembly& assembly) {
  AssemblyOutcome outcome;
  outcome.code_size = static_cast<long>(string_constants_address(assembly) - COM_ORIGIN);
  outcome.string_size = static_cast<long>(assembly.image.size()) - outcome.code_size;
  return outcome;
}

}  // namespace

uint32_t string_constants_address(const Assembly& program) {
  auto strings = program.labels.find(STRING_POOL_LABEL);
  if (strings != program.labels.end()) return strings->second;
  // Without the label the whole image counts as code, and the string size comes out as 0.
  return COM_ORIGIN + static_cast<uint32_t>(program.image.size());
}

AssemblyOutcome assemble_to_com(const Assembly& program, const std::string& asm_name, const std::string& com_path) {
  if (program.refused) return refused(*program.refused, asm_name);
  if (!write_whole_file(com_path, program.image)) return not_written(com_path);
  return measured(program);
}
