#include "pipeline/debug_build.h"

#include <filesystem>

#include "common/whole_files.h"
#include "debuginfo/debug_info_json.h"
#include "pipeline/assembly_steps.h"

namespace {

// push BP, mov BP,SP, sub SP,n: the lines that set up a frame.
constexpr int FRAME_SETUP_LINES = 3;

// Each function's code runs from its label to the next function's entry
// (the last one's to the string constants); its body begins after the
// lines that set up its frame.
void place_functions(const Assembly& assembly, debug_info::DebugInfo& info) {
  const std::vector<debug_info::AsmLine>& lines = info.asm_lines;
  for (debug_info::Function& function : info.functions) {
    auto label = assembly.labels.find(function.label);
    if (label == assembly.labels.end()) continue;
    function.address = function.body = label->second;
    int setup = 0;
    for (const debug_info::AsmLine& line : lines) {
      if (line.length == 0 || line.address < function.address) continue;
      if (setup++ == FRAME_SETUP_LINES) break;
      function.body = line.address + line.length;
    }
  }
  for (debug_info::Function& function : info.functions) {
    function.end = info.strings;
    for (const debug_info::Function& other : info.functions)
      if (other.address > function.address && other.address < function.end) function.end = other.address;
  }
}

}  // namespace

debug_info::DebugInfo debug_info_for(const DebugInfoRecorder& recorder, const Assembly& assembly,
                                     const BuildNames& names) {
  debug_info::DebugInfo info = recorder.declarations();
  info.source = names.source;
  info.assembly = names.assembly;
  info.program = names.program;
  info.strings = string_constants_address(assembly);
  const std::vector<uint32_t>& source_lines = recorder.source_lines();
  for (size_t i = 0; i < assembly.lines.size(); ++i) {
    uint32_t source = i < source_lines.size() ? source_lines[i] : 0;
    info.asm_lines.push_back({source, assembly.lines[i].address, assembly.lines[i].length});
  }
  place_functions(assembly, info);
  return info;
}

std::string debug_info_path(const std::string& com_path) {
  return std::filesystem::path(com_path).replace_extension(".DBG").string();
}

bool write_debug_info(const debug_info::DebugInfo& info, const std::string& com_path, std::string& error) {
  std::string path = debug_info_path(com_path);
  if (write_whole_file(path, debug_info::to_json_text(info))) return true;
  error = "cannot write " + path;
  return false;
}
