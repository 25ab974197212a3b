// The declarations told to the compilation's observer (compile_observer.h):
// each report_* turns table entries into the observer's view of them and
// makes the call. Callers test the observer first (the inline wrappers
// do), so that without an observer no view is built.
#pragma once

#include <cstdint>

#include "compilation.h"

// tables().globals[index], entered from the name on `source_line`.
void report_global(uint16_t index, uint64_t source_line);
// tables().types[index], its body complete.
void report_structure(uint16_t index, uint64_t source_line);
// The body of tables().functions[frame().current_function], or the main program's,
// with its frame entered and its label known.
void report_body_begun(uint16_t label, uint64_t source_line);
// tables().locals[index], now visible.
void report_local(uint16_t index, uint64_t source_line);
void report_body_ended(uint16_t frame_size, uint64_t source_line);

inline void observe_global(uint16_t index, uint64_t source_line) {
  if (observer() != nullptr) report_global(index, source_line);
}
inline void observe_structure(uint16_t index, uint64_t source_line) {
  if (observer() != nullptr) report_structure(index, source_line);
}
inline void observe_body_begun(uint16_t label, uint64_t source_line) {
  if (observer() != nullptr) report_body_begun(label, source_line);
}
inline void observe_local(uint16_t index, uint64_t source_line) {
  if (observer() != nullptr) report_local(index, source_line);
}
inline void observe_scope_closed(uint16_t locals_in_scope) {
  if (observer() != nullptr) observer()->scope_closed(locals_in_scope);
}
inline void observe_body_ended(uint16_t frame_size, uint64_t source_line) {
  if (observer() != nullptr) report_body_ended(frame_size, source_line);
}
