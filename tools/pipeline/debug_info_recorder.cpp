/*
 * Builds the lists of types, globals and functions from the compiler's callbacks, in the order
 * they arrive. body_begun appends a function, and the callbacks for locals, scopes and the body's
 * end then work on the last one, doing nothing if there is none yet. in_scope_ is a stack of the
 * locals still open, and the last line given to line_written dates their end.
 */
#include "pipeline/debug_info_recorder.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

std::string type_name(const ObservedType& type) {
  if (type.type == OBSERVED_BOOLEAN) return "boolean";
  return std::string(type.type_name);
}

debug_info::Variable variable_of(std::string_view name, const ObservedType& type, int32_t offset, uint32_t line) {
  debug_info::Variable v;
  v.name = std::string(name);
  v.type = type_name(type);
  v.ref_level = type.ref_level;
  v.dimensions.assign(type.dimensions.begin(), type.dimensions.end());
  v.offset = offset;
  v.size = type.size;
  v.line = line;
  return v;
}

// Label 7 becomes "@00007"; the largest, 65535, takes six characters and the terminator, which
// fits in the buffer. debug_build.cpp looks the function up by this text.
std::string label_text(uint16_t label) {
  char text[8];
  std::snprintf(text, sizeof text, "@%05u", label);
  return text;
}

}  // namespace

std::vector<debug_info::Type> DebugInfoRecorder::predefined_types() {
  return {{"void", 0, false, {}}, {"boolean", 1, false, {}}, {"char", 1, false, {}}, {"byte", 1, false, {}},
          {"word", 2, false, {}}};
}

void DebugInfoRecorder::line_written(uint32_t asm_line, uint64_t source_line) {
  // Lines count from 1, so 0 has no slot and would make the index below wrap round.
  if (asm_line == 0) return;
  if (source_lines_.size() < asm_line) source_lines_.resize(asm_line, 0);
  // Debug information counts lines in 32 bits; a source longer than that
  // is beyond any program the compiler's tables hold.
  uint32_t line = static_cast<uint32_t>(std::min<uint64_t>(source_line, UINT32_MAX));
  source_lines_[asm_line - 1] = line;
  last_source_line_ = line;
}

void DebugInfoRecorder::structure_declared(const ObservedStructure& structure) {
  debug_info::Type type{std::string(structure.name), structure.size, true, {}};
  for (const ObservedField& field : structure.fields) {
    debug_info::Variable v = variable_of(field.name, field.type, field.offset, 0);
    v.section = field.section;
    type.fields.push_back(v);
  }
  types_.push_back(type);
}

void DebugInfoRecorder::global_declared(const ObservedVariable& global) {
  globals_.push_back(variable_of(global.name, global.type, global.offset, global.source_line));
}

void DebugInfoRecorder::body_begun(const ObservedBody& body) {
  debug_info::Function f;
  f.main = body.kind == BodyKind::MAIN_PROGRAM;
  f.name = std::string(body.name);
  f.line = body.source_line;
  f.label = label_text(body.label);
  f.result = variable_of("", body.result, 0, 0);
  for (const ObservedVariable& p : body.parameters) {
    f.parameters.push_back(variable_of(p.name, p.type, p.offset, p.source_line));
    // A parameter with a reference level takes 4 bytes; others are rounded up to an even size, so
    // 1 becomes 2, 3 becomes 4 and 4 stays 4.
    uint32_t slot = p.type.ref_level > 0 ? 4 : (p.type.size + 1u) & ~1u;
    f.params_size += slot;
  }
  functions_.push_back(f);
  in_scope_.clear();
}

void DebugInfoRecorder::local_declared(const ObservedVariable& local) {
  if (functions_.empty()) return;
  functions_.back().locals.push_back(variable_of(local.name, local.type, local.offset, local.source_line));
  // An index stays good when `locals` grows and moves its elements; a pointer would not.
  in_scope_.push_back(functions_.back().locals.size() - 1);
}

void DebugInfoRecorder::scope_closed(uint16_t locals_in_scope) {
  if (functions_.empty()) return;
  // Newest locals close first: with three open and locals_in_scope 1, the last two get their
  // end_line and the first stays open.
  while (in_scope_.size() > locals_in_scope) {
    functions_.back().locals[in_scope_.back()].end_line = last_source_line_;
    in_scope_.pop_back();
  }
}

void DebugInfoRecorder::body_ended(const ObservedBodyEnd& end) {
  if (functions_.empty()) return;
  functions_.back().frame_size = end.frame_size;
  functions_.back().end_line = end.source_line;
  // Locals still open here are dropped from the stack without an end_line being set.
  in_scope_.clear();
}

debug_info::DebugInfo DebugInfoRecorder::declarations() const {
  debug_info::DebugInfo info;
  info.types = types_;
  info.globals = globals_;
  info.functions = functions_;
  return info;
}
