/*
 * Compiles and assembles a source once and joins what the recorder saw with the assembled program.
 * The one recorder serves both the compile answer's source lines and the debug information. A step
 * that fails returns early, after its answer has been added, and the .ASM is read back while the
 * scratch directory still stands.
 */
#include "debug_program_build.h"

#include <filesystem>

#include "build_answers.h"
#include "common/whole_files.h"
#include "compile.h"
#include "engine_results.h"
#include "pipeline/debug_build.h"
#include "pipeline/debug_info_recorder.h"
#include "scratch_directory.h"
#include "vasm/assembler.h"

std::optional<DebugProgramBuild> build_with_debug_info(const std::string& source, const std::string& name) {
  ScratchDirectory directory("/debug-build");
  DebugInfoRecorder recorder;
  CompileResult compiled = compile({.name = name, .source = source, .observer = &recorder});
  {
    ResultPrefix prefix("compile:");
    add_compile_answer(compiled, source, name, recorder.source_lines());
  }
  std::string assembly;
  if (compiled.status != 0 || !read_whole_file(compiled.output_path, assembly)) return std::nullopt;
  Assembly program = [&] {
    ResultPrefix prefix("assemble:");
    return add_assemble_answer(assembly, source);
  }();
  if (program.refused) return std::nullopt;
  std::filesystem::path asm_path(compiled.output_path);
  // An output path ending in PROG.ASM gives the names PROG.ASM and PROG.COM.
  BuildNames names{name, asm_path.filename().string(), asm_path.stem().string() + ".COM"};
  debug_info::DebugInfo info = debug_info_for(recorder, program, names);
  return DebugProgramBuild{program.image, std::move(info)};
}
