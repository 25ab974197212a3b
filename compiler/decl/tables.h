// The symbol tables: fixed-capacity arrays whose entries are appended in
// declaration order and never move, so an index is a stable 16-bit handle.
// Beside them the string pool and the size of the global data.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int MAX_NAME = 15;
constexpr uint16_t SIZE_LIMIT = 65520;  // largest size of an object, a frame or the data

template <typename Entry, uint16_t Capacity>
struct FixedTable {
  static constexpr uint16_t capacity = Capacity;
  Entry entries[Capacity];
  uint16_t count = 0;

  Entry& operator[](uint16_t index) { return entries[index]; }
  const Entry& operator[](uint16_t index) const { return entries[index]; }
  bool full() const { return count >= Capacity; }
  // The entry at index count, to be filled before it is counted.
  Entry& next() { return entries[count]; }
};

// A name as two machine words: its text padded with NULs to 16 bytes, so
// that comparing two names compares two pairs of words. A text longer than
// MAX_NAME has no key and matches no name. The words' hash is made with the
// key, once, for every table the name is then looked up in.
struct NameKey {
  uint64_t words[2] = {0, 0};
  uint64_t hash = 0;
  bool valid = false;

  static NameKey of(const char* text) {
    NameKey key;
    size_t length = strnlen(text, MAX_NAME + 1);
    if (length > MAX_NAME) return key;
    char padded[MAX_NAME + 1] = {};
    std::memcpy(padded, text, length);
    std::memcpy(key.words, padded, sizeof key.words);
    key.hash = hash_of(key.words);
    key.valid = true;
    return key;
  }
  // The key of a text already padded with NULs to 16 bytes (a token's, a
  // table entry's): its two words; a text of 16 characters or more has
  // its last byte set and no key.
  static NameKey of_padded(const char* text) {
    NameKey key;
    std::memcpy(key.words, text, sizeof key.words);
    key.hash = hash_of(key.words);
    key.valid = text[MAX_NAME] == '\0';
    return key;
  }
  // One of 64 bits chosen by the name, for a set of names kept as a mask:
  // a name whose bit is clear in the mask is none of them.
  uint64_t mask_bit() const { return uint64_t{1} << ((hash >> 50) & 63); }

 private:
  static uint64_t hash_of(const uint64_t (&words)[2]) {
    return (words[0] ^ (words[1] * 0x100000001B3ull)) * 0x9E3779B97F4A7C15ull;
  }
};

struct Name {
  char text[MAX_NAME + 1] = {};  // NUL-padded to the end

  bool is(const char* other) const { return std::strcmp(text, other) == 0; }
  bool matches(const NameKey& key) const {
    uint64_t words[2];
    std::memcpy(words, text, sizeof words);
    return key.valid && words[0] == key.words[0] && words[1] == key.words[1];
  }
  void set(const char* other) {
    size_t length = strnlen(other, MAX_NAME);
    std::memset(text, 0, sizeof text);
    std::memcpy(text, other, length);
  }
};

// A table whose names are unique among the entries in use, with a chain of
// entries per hash bucket for the look-up by name. Entries join their chain
// when they are counted (append) and leave it when the table is cut back
// (truncate); chains run newest first, so cutting back unlinks chain heads.
template <typename Entry, uint16_t Capacity>
struct NamedTable : FixedTable<Entry, Capacity> {
  static constexpr uint16_t BUCKETS = 256;
  static constexpr uint16_t END_OF_CHAIN = 0xFFFF;
  uint16_t chain_head[BUCKETS];
  uint16_t next_in_chain[Capacity];

  NamedTable() { clear(); }

  void clear() {
    this->count = 0;
    for (uint16_t& head : chain_head) head = END_OF_CHAIN;
  }
  // Counts the entry at index count, filled through next().
  void append() {
    uint16_t index = this->count++;
    uint16_t& head = chain_head[bucket(NameKey::of_padded(this->entries[index].name.text))];
    next_in_chain[index] = head;
    head = index;
  }
  void truncate(uint16_t new_count) {
    while (this->count > new_count) {
      uint16_t index = --this->count;
      chain_head[bucket(NameKey::of_padded(this->entries[index].name.text))] = next_in_chain[index];
    }
  }
  // The index of the entry named `name`, or count when there is none.
  uint16_t find(const char* name) const { return find(NameKey::of(name)); }
  uint16_t find(const NameKey& key) const {
    if (!key.valid) return this->count;
    for (uint16_t i = chain_head[bucket(key)]; i != END_OF_CHAIN; i = next_in_chain[i]) {
      if (this->entries[i].name.matches(key)) return i;
    }
    return this->count;
  }

 private:
  static uint16_t bucket(const NameKey& key) { return static_cast<uint16_t>(key.hash >> 56); }
};

struct TypeEntry {
  Name name;
  uint16_t first_field = 0, end_field = 0;  // range in tables().fields
  uint16_t size = 0;
  uint8_t defined = 0;
};

struct FieldEntry {
  Name name;
  uint16_t type = 0;
  uint16_t first_dim = 0, end_dim = 0;  // range in tables().dims
  uint16_t ref_level = 0;
  uint16_t offset = 0;  // inside its structure
  uint16_t section = 0;  // 0 for the first section of its structure
};

struct FunctionEntry {
  Name name;
  uint16_t type = 0;  // result type
  uint16_t first_param = 0, end_param = 0;
  uint16_t ref_level = 0;  // of the result
  uint16_t label = 0;      // 0 until the body is compiled
  uint64_t source_line = 0;  // of the "(" of the declaration that has the body
};

struct ParamEntry {
  Name name;
  uint16_t type = 0;
  uint16_t ref_level = 0;
  uint16_t offset = 0;  // at SS:[BP+offset]
  uint64_t source_line = 0;  // of its name
};

struct VariableEntry {
  Name name;
  uint16_t type = 0;
  uint16_t first_dim = 0, end_dim = 0;
  uint16_t ref_level = 0;
  uint16_t offset = 0;  // globals at DS:[offset], locals at SS:[BP-offset]
};

struct ConstantEntry {
  Name name;
  uint16_t type = 0;
  uint16_t ref_level = 0;   // 1 for a string constant
  uint16_t value = 0;       // the value, or a string's offset in string_pool
  uint16_t value_high = 0;  // high word of a number as read
};

// The predefined rows of tables().types, in this order.
constexpr uint16_t VOID_TYPE = 0;
constexpr uint16_t BOOLEAN_TYPE = 1;  // the type with the empty name
constexpr uint16_t CHAR_TYPE = 2;
constexpr uint16_t BYTE_TYPE = 3;
constexpr uint16_t WORD_TYPE = 4;
constexpr uint16_t PREDEFINED_TYPES = 5;

constexpr uint16_t STRING_POOL_SIZE = 8192;

struct StringPool {
  unsigned char bytes[STRING_POOL_SIZE];
  uint16_t string_pool_size = 0;
};

// The global variables' data: each is placed at the size so far.
struct DataSegment {
  uint16_t data_size = 0;
};

// The tables of one compilation; a new one holds the five predefined types
// and nothing else.
struct Tables {
  Tables();
  NamedTable<TypeEntry, 128> types;
  FixedTable<FieldEntry, 512> fields;
  NamedTable<FunctionEntry, 128> functions;
  FixedTable<ParamEntry, 512> params;
  NamedTable<VariableEntry, 128> globals;
  NamedTable<VariableEntry, 128> locals;
  NamedTable<ConstantEntry, 128> constants;
  FixedTable<uint16_t, 512> dims;
  StringPool string_pool;
  DataSegment data_segment;
};

// The look-ups in the active compilation's tables.
uint16_t find_type(const char* name);
uint16_t find_function(const char* name);
uint16_t find_global(const char* name);
uint16_t find_local(const char* name);
uint16_t find_constant(const char* name);
// The same look-ups with a key made once, for a name tried in several tables
// or taken from a padded text (NameKey::of_padded).
uint16_t find_type(const NameKey& key);
uint16_t find_function(const NameKey& key);
uint16_t find_global(const NameKey& key);
uint16_t find_local(const NameKey& key);
uint16_t find_constant(const NameKey& key);
