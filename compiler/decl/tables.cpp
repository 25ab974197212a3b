#include "decl/tables.h"

#include "front/diagnostics.h"

FixedTable<TypeEntry, 128> TypeTable;
FixedTable<FieldEntry, 512> FieldTable;
FixedTable<FunctionEntry, 128> FunctionTable;
FixedTable<ParamEntry, 512> ParamTable;
FixedTable<VariableEntry, 128> GlobalTable;
FixedTable<VariableEntry, 128> LocalTable;
FixedTable<ConstantEntry, 128> ConstantTable;
FixedTable<uint16_t, 512> DimTable;
FixedTable<CallPatch, 128> CallPatchTable;
PatchStack patch_stack;
StringPool string_pool;
FrameState frame;

namespace {

template <typename Table>
uint16_t find_by_name(const Table& table, const char* name) {
  NameKey key = NameKey::of(name);
  if (!key.valid) return table.count;
  for (uint16_t i = 0; i < table.count; ++i) {
    if (table[i].name.matches(key)) return i;
  }
  return table.count;
}

void enter_type(const char* name, uint16_t size) {
  TypeEntry& entry = TypeTable.next();
  entry = TypeEntry{};
  entry.name.set(name);
  entry.size = size;
  entry.defined = 1;
  ++TypeTable.count;
}

}  // namespace

void reset_tables() {
  TypeTable.count = 0;
  FieldTable.count = 0;
  FunctionTable.count = 0;
  CallPatchTable.count = 0;
  ParamTable.count = 0;
  GlobalTable.count = 0;
  LocalTable.count = 0;
  ConstantTable.count = 0;
  DimTable.count = 0;
  patch_stack.patch_count = 0;
  frame = FrameState{};
  string_pool.string_pool_size = 0;
}

void enter_predefined_types() {
  enter_type("void", 0);
  enter_type("", 1);
  enter_type("char", 1);
  enter_type("byte", 1);
  enter_type("word", 2);
}

uint16_t find_type(const char* name) { return find_by_name(TypeTable, name); }
uint16_t find_function(const char* name) { return find_by_name(FunctionTable, name); }
uint16_t find_global(const char* name) { return find_by_name(GlobalTable, name); }
uint16_t find_local(const char* name) { return find_by_name(LocalTable, name); }
uint16_t find_constant(const char* name) { return find_by_name(ConstantTable, name); }

bool in_function_body() { return frame.current_function < FunctionTable.count; }

void push_patch(uint32_t position) {
  if (patch_stack.patch_count >= PATCH_STACK_SIZE) fatal_error(Msg::OUT_OF_MEMORY);
  patch_stack.positions[patch_stack.patch_count++] = position;
}

uint32_t pop_patch() {
  if (patch_stack.patch_count == 0) fatal_error(Msg::INTERNAL_ERROR);
  return patch_stack.positions[--patch_stack.patch_count];
}
