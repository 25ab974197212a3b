// The compiler's side of the debug information: a compile observer that
// keeps, as the compilation goes, the source line of every .ASM line and the
// declarations (structures, globals, each body with its parameters and
// locals and where those leave scope). The addresses come later, from the
// assembler (debug_build.h).
#pragma once

#include <cstdint>
#include <vector>

#include "compile_observer.h"
#include "debuginfo/debug_info.h"

class DebugInfoRecorder : public CompileObserver {
 public:
  void line_written(uint32_t asm_line, uint64_t source_line) override;
  void structure_declared(const ObservedStructure& structure) override;
  void global_declared(const ObservedVariable& global) override;
  void body_begun(const ObservedBody& body) override;
  void local_declared(const ObservedVariable& local) override;
  void scope_closed(uint16_t locals_in_scope) override;
  void body_ended(const ObservedBodyEnd& end) override;

  // What was recorded: the source line of .ASM line N at index N - 1 (0 for
  // lines not reported), and the declarations, predefined types first.
  const std::vector<uint32_t>& source_lines() const { return source_lines_; }
  debug_info::DebugInfo declarations() const;

 private:
  std::vector<uint32_t> source_lines_;
  std::vector<debug_info::Type> types_ = predefined_types();
  std::vector<debug_info::Variable> globals_;
  std::vector<debug_info::Function> functions_;
  std::vector<size_t> in_scope_;  // indexes into the current body's locals
  uint32_t last_source_line_ = 0;

  static std::vector<debug_info::Type> predefined_types();
};
