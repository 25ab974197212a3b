#include "decl/tables.h"

#include "front/diagnostics.h"

NamedTable<TypeEntry, 128> TypeTable;
FixedTable<FieldEntry, 512> FieldTable;
NamedTable<FunctionEntry, 128> FunctionTable;
FixedTable<ParamEntry, 512> ParamTable;
NamedTable<VariableEntry, 128> GlobalTable;
NamedTable<VariableEntry, 128> LocalTable;
NamedTable<ConstantEntry, 128> ConstantTable;
FixedTable<uint16_t, 512> DimTable;
FixedTable<CallPatch, 128> CallPatchTable;
PatchStack patch_stack;
StringPool string_pool;
FrameState frame;

namespace {

void enter_type(const char* name, uint16_t size) {
  TypeEntry& entry = TypeTable.next();
  entry = TypeEntry{};
  entry.name.set(name);
  entry.size = size;
  entry.defined = 1;
  TypeTable.append();
}

}  // namespace

void reset_tables() {
  TypeTable.clear();
  FieldTable.count = 0;
  FunctionTable.clear();
  CallPatchTable.count = 0;
  ParamTable.count = 0;
  GlobalTable.clear();
  LocalTable.clear();
  ConstantTable.clear();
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

uint16_t find_type(const char* name) { return TypeTable.find(name); }
uint16_t find_function(const char* name) { return FunctionTable.find(name); }
uint16_t find_global(const char* name) { return GlobalTable.find(name); }
uint16_t find_local(const char* name) { return LocalTable.find(name); }
uint16_t find_constant(const char* name) { return ConstantTable.find(name); }
uint16_t find_function(const NameKey& key) { return FunctionTable.find(key); }
uint16_t find_global(const NameKey& key) { return GlobalTable.find(key); }
uint16_t find_local(const NameKey& key) { return LocalTable.find(key); }
uint16_t find_constant(const NameKey& key) { return ConstantTable.find(key); }

bool in_function_body() { return frame.current_function < FunctionTable.count; }

void push_patch(uint32_t position) {
  if (patch_stack.patch_count >= PATCH_STACK_SIZE) fatal_error(Msg::OUT_OF_MEMORY);
  patch_stack.positions[patch_stack.patch_count++] = position;
}

uint32_t pop_patch() {
  if (patch_stack.patch_count == 0) fatal_error(Msg::INTERNAL_ERROR);
  return patch_stack.positions[--patch_stack.patch_count];
}
