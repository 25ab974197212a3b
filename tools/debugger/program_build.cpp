/*
 * Turns the name of a source into an image and its debug information, one step after another: find
 * the files, compile, read the .ASM back, assemble it, write the .COM, then the debug file. The
 * recorder given to the compiler as its observer ties asm lines to source lines, and both the
 * debug information and the message for a refused asm line draw on it. A step that fails sets the
 * error and returns at once, leaving what earlier steps wrote on disk. The program is filled in
 * last, so its presence alone means success.
 */
#include "debugger/program_build.h"

#include <filesystem>

#include "common/whole_files.h"
#include "compile.h"
#include "console/console_reading.h"
#include "pipeline/debug_build.h"
#include "pipeline/in_directory.h"
#include "pipeline/source_files.h"
#include "text/cp866.h"
#include "vasm/assembler.h"

namespace {

// The compiler's console as a user reads it, from its message on.
std::string compile_failure(const CompileResult& result, const SourceFiles& files) {
  std::string source;
  read_whole_file(files.source_path, source);
  ConsoleParts parts = split_console(result.console);
  std::string message = parts.message_start == std::string::npos ? "" : decode_cp866(result.console.substr(parts.message_start));
  std::string text = message + console_explanation(result.console, source, files.source_path, result.column);
  return text.empty() ? "the compiler stopped with status " + std::to_string(result.status) : text;
}

// Compiles in the source's folder, so that the .ASM lands beside it.
CompileResult compile_beside(const SourceFiles& files, DebugInfoRecorder& recorder) {
  std::string folder = std::filesystem::path(files.source_path).parent_path().string();
  CompileInput input;
  input.name = files.base_argument;
  input.observer = &recorder;
  // A bare name such as PROG.VLD has an empty parent path, which stands for the current folder.
  InDirectory in_folder(folder.empty() ? "." : folder);
  if (!in_folder.entered()) {
    CompileResult failed;
    failed.status = 1;
    return failed;
  }
  CompileResult result = compile(input);
  // Relative paths used after this point would resolve against the wrong folder, so failing to
  // return counts as a failed compile.
  if (!in_folder.leave()) result.status = 1;
  return result;
}

}  // namespace

ProgramBuild build_for_debugging(const std::string& program) {
  ProgramBuild build;
  SourceFiles files = source_files_for(program);
  if (!files.ambiguity.empty()) {
    build.error = "cannot choose the source " + program + ": " + files.ambiguity;
    return build;
  }
  if (!std::filesystem::is_regular_file(files.source_path)) {
    build.error = "cannot find the program " + program;
    return build;
  }
  DebugInfoRecorder recorder;
  CompileResult compiled = compile_beside(files, recorder);
  if (compiled.status != 0) {
    build.error = compile_failure(compiled, files);
    return build;
  }
  std::string text;
  if (!read_whole_file(files.asm_path, text)) {
    build.error = "cannot read " + files.asm_path;
    return build;
  }
  Assembly assembly = assemble_program(text);
  if (assembly.refused) {
    build.error = describe_assembly_refusal(*assembly.refused, files.asm_path);
    size_t index = static_cast<size_t>(assembly.refused->line) - 1;
    if (index < recorder.source_lines().size() && recorder.source_lines()[index] != 0)
      build.error += "\n" + files.source_path + ":" + std::to_string(recorder.source_lines()[index]) + ": the asm line";
    return build;
  }
  if (!write_whole_file(files.com_path, assembly.image)) {
    build.error = "cannot write " + files.com_path;
    return build;
  }
  BuiltProgram built;
  built.info = debug_info_for(recorder, assembly, {base_name(files.source_path), files.asm_base_name, base_name(files.com_path)});
  if (!write_debug_info(built.info, files.com_path, build.error)) return build;
  // Made absolute once the compile has left the source's folder, so a relative name resolves from
  // where it was given.
  built.source_path = std::filesystem::absolute(files.source_path).lexically_normal().string();
  built.image.assign(assembly.image.begin(), assembly.image.end());
  build.program = std::move(built);
  return build;
}
