#include "pipeline/debug_build.h"

#include <cstdio>
#include <filesystem>

#include "common/whole_files.h"
#include "debuginfo/debug_info_json.h"
#include "pipeline/child_process.h"
#include "pipeline/tool_locations.h"
#include "pipeline/tool_status.h"
#include "vasm/assembler.h"

namespace {

constexpr const char* STRINGS_LABEL = "@65535";

// The compiler as a child process, its console captured.
bool compile(const SourceFiles& files, const std::string& directory, DebugBuild& build) {
  std::optional<std::string> veldrin = find_build_tool("veldrin", "compiler");
  if (!veldrin) {
    build.status = STATUS_TOOL_FAILURE;
    build.failure = "cannot find veldrin (build the project, or set VELDRIN_BUILD)";
    return false;
  }
  ChildRun run = run_child({*veldrin, files.base_argument}, directory, ChildOutput::CAPTURED,
                           [&](std::string_view piece) { build.console.append(piece); });
  if (!run.started) {
    build.status = STATUS_TOOL_FAILURE;
    build.failure = "cannot run " + *veldrin;
    return false;
  }
  build.status = run.status;
  return run.status == 0;
}

// Each function's code: from its label to the next function's entry (the
// main program's to the string constants); the body after the three lines
// that set up its frame.
void place_functions(const Assembly& assembly, debug_info::DebugInfo& info) {
  std::vector<debug_info::AsmLine>& lines = info.asm_lines;
  for (debug_info::Function& function : info.functions) {
    auto label = assembly.labels.find(function.label);
    if (label == assembly.labels.end()) continue;
    function.address = label->second;
    size_t entry = 0;
    while (entry < lines.size() && !(lines[entry].address == function.address && lines[entry].length > 0)) ++entry;
    size_t setup_lines = 0, i = entry;
    for (; i < lines.size() && setup_lines < 3; ++i)
      if (lines[i].length > 0) ++setup_lines;
    function.body = i < lines.size() ? lines[i].address : function.address;
  }
  for (debug_info::Function& function : info.functions) {
    function.end = info.strings;
    for (const debug_info::Function& other : info.functions)
      if (other.address > function.address && other.address < function.end) function.end = other.address;
  }
}

}  // namespace

std::string debug_info_path(const std::string& com_path) {
  std::filesystem::path path(com_path);
  return path.replace_extension(".DBG").string();
}

DebugBuild build_with_debug_info(const SourceFiles& files, const std::string& directory) {
  DebugBuild build;
  if (!compile(files, directory, build)) return build;
  std::string asm_path = directory.empty() ? files.asm_path : directory + "/" + files.asm_base_name;
  if (!read_whole_file(asm_path, build.assembly_text)) {
    build.status = STATUS_TOOL_FAILURE;
    build.failure = "veldrin wrote no " + files.asm_base_name;
    return build;
  }
  Assembly assembly = assemble_program(build.assembly_text);
  if (assembly.refused) {
    build.status = build.assembly.status = STATUS_ASSEMBLY_REFUSED;
    build.assembly.refused_line = assembly.refused->line;
    build.assembly.message = describe_assembly_refusal(*assembly.refused, files.asm_path) + "\n";
    return build;
  }
  build.image.assign(assembly.image.begin(), assembly.image.end());
  debug_info::DebugInfo& info = build.info;
  info.source = base_name(files.source_path);
  info.assembly = files.asm_base_name;
  info.program = base_name(files.com_path);
  auto strings = assembly.labels.find(STRINGS_LABEL);
  info.strings = strings != assembly.labels.end() ? strings->second : 0x100 + static_cast<uint32_t>(assembly.image.size());
  build.assembly.code_size = static_cast<long>(info.strings - 0x100);
  build.assembly.string_size = static_cast<long>(assembly.image.size()) - build.assembly.code_size;
  for (size_t i = 0; i < assembly.lines.size(); ++i)
    info.asm_lines.push_back({0, assembly.lines[i].address, assembly.lines[i].length});
  place_functions(assembly, info);
  return build;
}

bool write_debug_build(const DebugBuild& build, const std::string& com_path, std::string& error) {
  std::string image(build.image.begin(), build.image.end());
  if (!write_whole_file(com_path, image)) {
    error = "cannot write " + com_path;
    return false;
  }
  std::string dbg_path = debug_info_path(com_path);
  if (!write_whole_file(dbg_path, debug_info::to_json_text(build.info))) {
    error = "cannot write " + dbg_path;
    return false;
  }
  return true;
}
