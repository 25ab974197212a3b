// structure -> "struct" NAME ";"
//            | "struct" NAME SECTION { "section" SECTION } "end"
// SECTION    -> FIELDS { FIELDS },  FIELDS -> TYPE DECLARATOR { "," DECLARATOR } ";"
// Every section starts at offset 0; the structure's size is its largest section.
#include <algorithm>

#include "compilation.h"
#include "decl/declaration_reports.h"
#include "decl/declarations.h"
#include "decl/tables.h"
#include "front/arithmetic.h"
#include "front/diagnostics.h"

namespace {

// The running state of one structure body. section_offset restarts at 0 with each section, while
// size keeps the largest extent reached: sections of 6 and 4 bytes give size 6.
struct StructureLayout {
  uint16_t first_field = 0;
  uint16_t section_offset = 0;
  uint16_t size = 0;
  uint16_t section = 0;
};

bool is_field_of_structure(const StructureLayout& layout, const char* name) {
  // The structure's fields are the tail of the shared table, from first_field on. Sections are not
  // told apart, so a name may not be repeated in another section either.
  for (uint16_t i = layout.first_field; i < tables().fields.count; ++i) {
    if (tables().fields[i].name.is(name)) return true;
  }
  return false;
}

// The fields of one list, the type name already read; ends after its ";".
void compile_field_list(uint16_t type, StructureLayout& layout) {
  Token& token = current_token();
  for (;;) {
    Declarator declarator;
    read_declarator(
        DeclarationKind::FIELD, type, declarator,
        [&](const char* name) { return is_field_of_structure(layout, name); }, tables().fields.full());
    FieldEntry& field = tables().fields.next();
    field = FieldEntry{};
    field.name = declarator.name;
    field.type = type;
    field.first_dim = declarator.first_dim;
    field.end_dim = declarator.end_dim;
    field.ref_level = declarator.ref_level;
    // Taken before the field's size is added and without alignment: a 1-byte field followed by a
    // reference gives offsets 0 and 1.
    field.offset = layout.section_offset;
    field.section = layout.section;
    layout.section_offset = add_saturating(layout.section_offset, declarator.size);
    if (layout.section_offset > SIZE_LIMIT) fatal_error(Msg::STRUCT_TOO_LARGE);
    layout.size = std::max(layout.size, layout.section_offset);
    // Only now does the field count as entered, so the duplicate test for the next declarator
    // finds it.
    ++tables().fields.count;
    if (token.is(";")) return;
    if (!token.is(",")) fatal_error(Msg::NO_COMMA);
  }
}

// The structure's own entry: existing (forward-declared) or entered now,
// incomplete, so that its fields may refer to it through "@".
uint16_t enter_structure_name(bool& existed) {
  const Token& token = current_token();
  // Only the spelling is checked here. A known name is no error while its structure is undefined,
  // and a full table matters only for a new name.
  check_declared_name(token.text, false, false);
  uint16_t index = find_type(token.text);
  existed = index < tables().types.count;
  if (!existed) {
    if (tables().types.full()) fatal_error(Msg::OUT_OF_MEMORY);
    TypeEntry& entry = tables().types.next();
    entry = TypeEntry{};
    entry.name.set(token.text);
    tables().types.append();
  }
  // For a new name this relies on find_type having given the old count, which is the index of the
  // entry just appended.
  if (tables().types[index].defined) fatal_error(Msg::DUPLICATE);
  return index;
}

void compile_structure_body(uint16_t index) {
  Token& token = current_token();
  StructureLayout layout;
  layout.first_field = tables().fields.count;
  for (;;) {
    next_token();
    if (token.is("end") || token.is("section")) {
      // No field has added any bytes to this section, as when "end" directly follows "section".
      if (layout.section_offset == 0) fatal_error(Msg::EMPTY_SECTION);
      if (token.is("section")) {
        layout.section_offset = 0;
        ++layout.section;
        continue;
      }
      // The entry stays undefined until "end", so a plain field of the structure's own type is
      // refused while a reference to it is accepted.
      TypeEntry& entry = tables().types[index];
      entry.first_field = layout.first_field;
      entry.end_field = tables().fields.count;
      entry.size = layout.size;
      entry.defined = 1;
      // Comes last, because the report reads the field range and size just stored.
      observe_structure(index, reader().line_number);
      return;
    }
    uint16_t type = find_type(token.text);
    if (type >= tables().types.count) fatal_error(Msg::UNDEFINED_NAME);
    compile_field_list(type, layout);
  }
}

}  // namespace

void compile_structure_declaration() {
  bool existed = false;
  next_token();
  uint16_t index = enter_structure_name(existed);
  if (next_token().is(";")) {
    // A forward declaration must be the first mention of the name. A later body fills the same
    // entry, so the type index stays the same.
    if (existed) fatal_error(Msg::DUPLICATE);
    return;
  }
  // compile_structure_body begins by reading a token, so the first one of the body has to be given
  // back.
  push_back_token();
  compile_structure_body(index);
}
