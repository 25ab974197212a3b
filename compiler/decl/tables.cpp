/*
 * Holds the compiler's shared symbol tables and the look-ups by name. A run calls reset_tables
 * before enter_predefined_types, since the type constants are row numbers counted from an empty
 * TypeTable. A look-up that finds nothing gives the table's count, which callers test for.
 */
#include "decl/tables.h"

NamedTable<TypeEntry, 128> TypeTable;
FixedTable<FieldEntry, 512> FieldTable;
NamedTable<FunctionEntry, 128> FunctionTable;
FixedTable<ParamEntry, 512> ParamTable;
NamedTable<VariableEntry, 128> GlobalTable;
NamedTable<VariableEntry, 128> LocalTable;
NamedTable<ConstantEntry, 128> ConstantTable;
FixedTable<uint16_t, 512> DimTable;
StringPool string_pool;
DataSegment data_segment;

namespace {

// The name must be set before append, which hashes it to choose the chain.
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
  // Only the count goes back; old entries stay until overwritten, so a new one is filled from a
  // blank entry.
  FieldTable.count = 0;
  FunctionTable.clear();
  ParamTable.count = 0;
  GlobalTable.clear();
  LocalTable.clear();
  ConstantTable.clear();
  DimTable.count = 0;
  data_segment = DataSegment{};
  string_pool.string_pool_size = 0;
}

void enter_predefined_types() {
  // Order matters: void must land on row 0 (VOID_TYPE) and word on row 4 (WORD_TYPE).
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
