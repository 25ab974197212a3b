// What a debugger knows of one built program: for every line of its .ASM
// the source line being compiled when it was written and the address and
// length vasm gave it; the program's types, globals and functions with
// their frames. PROG.DBG holds it as JSON (debug_info_json.h), in the form
// docs/debug-info.md describes.
//
// Addresses are offsets in the program's code segment (the .COM starts at
// 100H). The lookups below are answered from the tables as loaded: build
// them once with index(), after which the tables must not change.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace debug_info {

constexpr int FORMAT_VERSION = 1;

// A typed object: a parameter, a local, a global, a field, a result. `type`
// names an entry of DebugInfo::types; a reference (ref_level > 0) takes 4
// bytes, offset word first; an array lists its dimensions, outermost first.
struct Variable {
  std::string name;
  std::string type;
  uint32_t ref_level = 0;
  std::vector<uint32_t> dimensions;
  int32_t offset = 0;     // parameter, local: SS:[BP+offset] (a local's is negative); global: DS:[offset];
                          // field: from the start of its structure
  uint32_t size = 0;      // the whole object in bytes
  uint32_t line = 0;      // source line of the declaration; 0 when not known
  uint32_t end_line = 0;  // local: the last line of its block; 0 for the end of the body
  uint32_t section = 0;   // field: the section it belongs to, 0 the first
};

// "void", "char", "byte", "word", "boolean", and every structure with its
// fields (the fields of all sections together, overlapping by offset).
struct Type {
  std::string name;
  uint32_t size = 0;
  bool structure = false;
  std::vector<Variable> fields;
};

struct Function {
  std::string name;      // "" for the main program
  bool main = false;
  uint32_t line = 0;     // its declaration (main: the line of "begin")
  uint32_t end_line = 0; // the line of its "end"
  std::string label;     // the entry's label, e.g. "@00002"
  uint32_t address = 0;  // the entry ("push BP")
  uint32_t body = 0;     // the first instruction after the frame is set up
  uint32_t end = 0;      // one past its last instruction
  uint32_t frame_size = 0;
  uint32_t params_size = 0;
  std::vector<Variable> parameters;  // in declaration order
  std::vector<Variable> locals;      // in declaration order, blocks included
  Variable result;                   // type "void" when there is none
};

// One line of the .ASM, line N at index N - 1.
struct AsmLine {
  uint32_t source_line = 0;  // 0 before the first source line is read
  uint32_t address = 0;
  uint32_t length = 0;       // bytes of code or data it gave
};

struct DebugInfo {
  int version = FORMAT_VERSION;
  std::string source;     // the source file's name, as built
  std::string assembly;   // the .ASM's name
  std::string program;    // the .COM's name
  uint32_t strings = 0;   // the address of the string constants (label @65535), or the end of the code
  std::vector<AsmLine> asm_lines;
  std::vector<Type> types;
  std::vector<Variable> globals;
  std::vector<Function> functions;  // in the order of their code; the main program last
};

// The answers a debugger asks of DebugInfo, built once.
class Index {
 public:
  explicit Index(const DebugInfo& info);

  // The .ASM line (1-based) whose bytes hold `address`, or 0.
  uint32_t asm_line_at(uint32_t address) const;
  // The source line of the code at `address`, or 0.
  uint32_t source_line_at(uint32_t address) const;
  // The function whose code holds `address`, or nullptr.
  const Function* function_at(uint32_t address) const;
  const Function* function_named(const std::string& name) const;
  const Type* type_named(const std::string& name) const;
  // Where the code of source line `line` begins in a function's body (the
  // program's head and each frame's set-up count for no line): the lowest
  // address of its first run of code. None when it holds none.
  std::optional<uint32_t> line_address(uint32_t line) const;
  // The first line at or after `line` that holds code, or none.
  std::optional<uint32_t> next_line_with_code(uint32_t line) const;
  // True where a source line's code begins: a step by line stops there.
  bool is_line_start(uint32_t address) const;

 private:
  const DebugInfo& info_;
  std::map<uint32_t, uint32_t> line_by_address_;  // first address of each asm line with bytes -> asm line
  std::map<uint32_t, uint32_t> line_starts_;      // source line -> its first address
  std::map<uint32_t, uint32_t> start_lines_;      // address -> source line, for those starts
};

}  // namespace debug_info
