/*
 * Fills the type table of a new compilation and looks names up in the active one's tables. A
 * look-up yields an index, or the table's count when the name is absent.
 */
#include "decl/tables.h"

#include "compilation.h"

namespace {

void enter_type(NamedTable<TypeEntry, 128>& types, const char* name, uint16_t size) {
  TypeEntry& entry = types.next();
  // Resetting the whole slot leaves no field range from earlier use.
  entry = TypeEntry{};
  entry.name.set(name);
  entry.size = size;
  entry.defined = 1;
  // Counted last, since append() hashes the name to pick its bucket chain.
  types.append();
}

}  // namespace

Tables::Tables() {
  // The order fixes the indices: "char" lands at 2, which is CHAR_TYPE.
  enter_type(types, "void", 0);
  enter_type(types, "", 1);
  enter_type(types, "char", 1);
  enter_type(types, "byte", 1);
  enter_type(types, "word", 2);
}

uint16_t find_type(const char* name) { return tables().types.find(name); }
uint16_t find_function(const char* name) { return tables().functions.find(name); }
uint16_t find_global(const char* name) { return tables().globals.find(name); }
uint16_t find_local(const char* name) { return tables().locals.find(name); }
uint16_t find_constant(const char* name) { return tables().constants.find(name); }
uint16_t find_type(const NameKey& key) { return tables().types.find(key); }
uint16_t find_function(const NameKey& key) { return tables().functions.find(key); }
uint16_t find_global(const NameKey& key) { return tables().globals.find(key); }
uint16_t find_local(const NameKey& key) { return tables().locals.find(key); }
uint16_t find_constant(const NameKey& key) { return tables().constants.find(key); }
