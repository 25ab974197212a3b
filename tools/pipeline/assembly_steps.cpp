#include "pipeline/assembly_steps.h"

#include <filesystem>
#include <sstream>

#include "common/whole_files.h"
#include "pipeline/child_process.h"
#include "pipeline/tool_locations.h"
#include "pipeline/tool_status.h"
#include "vasm2nasm/program.h"

namespace {

constexpr long COM_ORIGIN = 0x100;
constexpr const char* STRING_POOL_LABEL = "L65535";  // the compiler's @65535

// The .ASM line named by the first of nasm's messages that names one
// ("NAME:LINE: ..."), or 0.
int first_named_line(const std::string& messages, const std::string& asm_name) {
  std::istringstream lines(messages);
  std::string line;
  std::string prefix = asm_name + ":";
  while (std::getline(lines, line)) {
    if (!line.starts_with(prefix)) continue;
    size_t digits_end = line.find(':', prefix.size());
    if (digits_end == std::string::npos) continue;
    try {
      return std::stoi(line.substr(prefix.size(), digits_end - prefix.size()));
    } catch (const std::exception&) {
    }
  }
  return 0;
}

// The address of the string constants in nasm's map ("REAL VIRTUAL NAME"
// rows, in hexadecimal), or -1 when the program has none.
long string_pool_address(const std::string& map) {
  std::istringstream lines(map);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string real, virtual_address, name;
    if (words >> real >> virtual_address >> name && name == STRING_POOL_LABEL) {
      try {
        return std::stol(real, nullptr, 16);
      } catch (const std::exception&) {
      }
    }
  }
  return -1;
}

AssemblyOutcome refused(int line, const std::string& message) {
  AssemblyOutcome outcome;
  outcome.status = STATUS_ASSEMBLY_REFUSED;
  outcome.refused_line = line;
  outcome.message = message;
  return outcome;
}

AssemblyOutcome failed(const std::string& message) {
  AssemblyOutcome outcome;
  outcome.status = STATUS_TOOL_FAILURE;
  outcome.message = message;
  return outcome;
}

AssemblyOutcome measured(const std::string& com_path, const std::string& map_path) {
  AssemblyOutcome outcome;
  std::error_code error;
  long total = static_cast<long>(std::filesystem::file_size(com_path, error));
  std::string map;
  if (error || !read_whole_file(map_path, map)) return failed("cannot read the program and the map nasm wrote\n");
  long strings_at = string_pool_address(map);
  outcome.code_size = strings_at < 0 ? total : strings_at - COM_ORIGIN;
  outcome.string_size = total - outcome.code_size;
  return outcome;
}

}  // namespace

AssemblyOutcome translate_and_assemble(const std::string& assembly, const std::string& asm_name,
                                 const std::string& com_path, const std::string& work_directory) {
  ProgramTranslation translation = translate_program(assembly, asm_name);
  if (translation.refused) {
    return refused(translation.refused->line, "vasm2nasm: " + describe_refusal(*translation.refused, asm_name) + "\n");
  }
  // nasm runs in the work directory, so the map's name needs no quoting.
  std::string nasm_path = work_directory + "/program.nasm";
  std::string map_path = work_directory + "/program.map";
  if (!write_whole_file(nasm_path, "[map symbols program.map]\n" + translation.nasm))
    return failed("cannot write " + nasm_path + "\n");

  std::string messages;
  std::string output = std::filesystem::absolute(com_path).string();
  ChildRun nasm = run_child({nasm_program(), "-f", "bin", "-w+error", "-o", output, "program.nasm"}, work_directory,
                            ChildOutput::CAPTURED_WITH_ERRORS,
                            [&](std::string_view piece) { messages.append(piece); });
  if (!nasm.started) return failed("cannot run " + nasm_program() + " (install nasm, or set NASM)\n");
  if (nasm.status != 0) {
    // A message without a line of the .ASM is nasm's own trouble, such as an
    // output it cannot create.
    int line = first_named_line(messages, asm_name);
    return line > 0 ? refused(line, messages) : failed(messages);
  }
  return measured(com_path, map_path);
}
