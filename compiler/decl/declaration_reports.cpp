/*
 * Turns table entries into observer views and hands each one over in a single call. The views own
 * nothing: names and dimension spans point into the compilation's tables, and the field and
 * parameter lists into vectors local to the reporting function. The report of a body's start also
 * reads the current frame, so the frame must be entered first. None of these functions tests the
 * observer for null.
 */
#include "decl/declaration_reports.h"

#include <vector>

#include "compilation.h"
#include "decl/frame.h"
#include "decl/sizes.h"
#include "decl/tables.h"

namespace {

ObservedType view_of_type(uint16_t type, uint16_t ref_level, uint16_t first_dim, uint16_t end_dim) {
  ObservedType view;
  view.type = type;
  view.type_name = tables().types[type].name.text;
  view.ref_level = ref_level;
  view.dimensions = std::span<const uint16_t>(tables().dims.entries + first_dim, end_dim - first_dim);
  // Multiplied in 32 bits and then narrowed; the declarator has already refused a product above
  // SIZE_LIMIT. An array of references with dimensions 3 and 4 gives 4 * 3 * 4 = 48.
  uint32_t size = object_size(type, ref_level);
  for (uint16_t count : view.dimensions) size *= count;
  view.size = static_cast<uint16_t>(size);
  return view;
}

ObservedVariable view_of_variable(const VariableEntry& entry, int32_t offset, uint64_t source_line) {
  ObservedVariable view;
  view.name = entry.name.text;
  view.type = view_of_type(entry.type, entry.ref_level, entry.first_dim, entry.end_dim);
  view.offset = offset;
  view.source_line = source_line;
  return view;
}

}  // namespace

void report_global(uint16_t index, uint64_t source_line) {
  const VariableEntry& entry = tables().globals[index];
  observer()->global_declared(view_of_variable(entry, entry.offset, source_line));
}

void report_local(uint16_t index, uint64_t source_line) {
  const VariableEntry& entry = tables().locals[index];
  // The table keeps a local's distance below BP as a positive number, so 6 is reported as -6.
  observer()->local_declared(view_of_variable(entry, -static_cast<int32_t>(entry.offset), source_line));
}

void report_structure(uint16_t index, uint64_t source_line) {
  const TypeEntry& entry = tables().types[index];
  std::vector<ObservedField> fields;
  for (uint16_t i = entry.first_field; i < entry.end_field; ++i) {
    const FieldEntry& field = tables().fields[i];
    fields.push_back({field.name.text, view_of_type(field.type, field.ref_level, field.first_dim, field.end_dim),
                      field.offset, field.section});
  }
  observer()->structure_declared({entry.name.text, index, entry.size, source_line, fields});
}

void report_body_begun(uint16_t label, uint64_t source_line) {
  ObservedBody body;
  body.label = label;
  body.source_line = source_line;
  std::vector<ObservedVariable> parameters;
  if (!in_function_body()) {
    body.kind = BodyKind::MAIN_PROGRAM;
    body.result = view_of_type(VOID_TYPE, 0, 0, 0);
  } else {
    const FunctionEntry& function = tables().functions[frame().current_function];
    body.name = function.name.text;
    body.result = view_of_type(function.type, function.ref_level, 0, 0);
    // The parameters' offsets are relative to BP only once lay_out_parameters has run over them.
    for (uint16_t i = function.first_param; i < function.end_param; ++i) {
      const ParamEntry& param = tables().params[i];
      ObservedVariable view;
      view.name = param.name.text;
      view.type = view_of_type(param.type, param.ref_level, 0, 0);
      view.offset = param.offset;
      view.source_line = param.source_line;
      parameters.push_back(view);
    }
  }
  // Set after the loop, since push_back may move the elements that the span points at.
  body.parameters = parameters;
  observer()->body_begun(body);
}

void report_body_ended(uint16_t frame_size, uint64_t source_line) {
  observer()->body_ended({frame_size, source_line});
}
