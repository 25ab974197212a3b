// What a compilation tells a caller as it goes, for tools that build on the
// compiler (debug information, an outline of the program). compile() calls
// the observer it is given while the compilation runs, in the order the
// source is read; every method does nothing unless overridden. Without an
// observer nothing is gathered for one: each hook costs one test.
//
// The views an event carries (names, spans) are valid only during the call.
// A compilation that ends with an error stops its events where it stopped.
//
// The events:
//  - line_written: each line of the .ASM when it is first written, with its
//    1-based number in the output and the source line being read then. A
//    line rewritten in place later (a resolved jump or call, a frame size)
//    is not a new line and is not reported again.
//  - structure_declared: a structure whose body is complete: its type index,
//    size and every field with its offset and section.
//  - global_declared: a global variable with its DS offset.
//  - body_begun: a function's body or the main program, before any line of
//    it is written: its label and, for a function, its result and
//    parameters with their BP offsets.
//  - local_declared: a local of the body being compiled, once it is visible
//    (after its initialiser), with its BP offset.
//  - scope_closed: a block has ended and its locals leave scope: of the
//    locals that local_declared gave in this body and that were still in
//    scope, only the first `locals_in_scope` stay in scope from the next line
//    written on.
//  - body_ended: the body's last line is written; its frame size is known.
//  - warning: a construct that compiles but is one of the language's traps
//    (parse/warnings.h lists them), with the line and the column where its
//    expression starts and an English sentence saying what it does.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Type indices: the predefined types, then each structure in the order its
// name was first declared (structure_declared gives its index).
constexpr uint16_t OBSERVED_VOID = 0;
constexpr uint16_t OBSERVED_BOOLEAN = 1;  // the type with the empty name
constexpr uint16_t OBSERVED_CHAR = 2;
constexpr uint16_t OBSERVED_BYTE = 3;
constexpr uint16_t OBSERVED_WORD = 4;

// The type of an object as it is declared.
struct ObservedType {
  uint16_t type = OBSERVED_VOID;           // a type index
  std::string_view type_name;              // "" for the boolean type
  uint16_t ref_level = 0;                  // the number of "@": above 0 a far reference
  std::span<const uint16_t> dimensions;    // element counts, outermost first; empty for no array
  uint16_t size = 0;                       // bytes: element size (4 for a reference) times every count
};

// A global (DS:[offset]), a parameter (SS:[BP+offset], offset > 0) or a
// local (SS:[BP+offset], offset < 0).
struct ObservedVariable {
  std::string_view name;
  ObservedType type;
  int32_t offset = 0;
  uint64_t source_line = 0;  // the line of its name
};

struct ObservedField {
  std::string_view name;
  ObservedType type;
  uint16_t offset = 0;   // from the start of the structure
  uint16_t section = 0;  // 0 for the first section; every section starts at offset 0
};

struct ObservedStructure {
  std::string_view name;
  uint16_t type = 0;  // its type index
  uint16_t size = 0;  // of its largest section
  uint64_t source_line = 0;  // the line of its "end"
  std::span<const ObservedField> fields;
};

enum class BodyKind { FUNCTION, MAIN_PROGRAM };

struct ObservedBody {
  BodyKind kind = BodyKind::FUNCTION;
  std::string_view name;     // "" for the main program
  uint64_t source_line = 0;  // a function: the line of its parameter list's "("; the main program: of "begin"
  uint16_t label = 0;        // the label of the body's "push BP" line
  ObservedType result;       // void for the main program and a function without a result
  std::span<const ObservedVariable> parameters;  // in declaration order
};

struct ObservedBodyEnd {
  uint16_t frame_size = 0;   // bytes of locals below BP, "sub SP,frame_size"
  uint64_t source_line = 0;  // the line of its "end"
};

struct ObservedWarning {
  uint64_t source_line = 0;
  uint32_t column = 0;  // 1-based, in bytes of the line
  std::string_view text;
};

struct CompileObserver {
  virtual ~CompileObserver() = default;
  virtual void line_written([[maybe_unused]] uint32_t asm_line, [[maybe_unused]] uint64_t source_line) {}
  virtual void structure_declared([[maybe_unused]] const ObservedStructure& structure) {}
  virtual void global_declared([[maybe_unused]] const ObservedVariable& global) {}
  virtual void body_begun([[maybe_unused]] const ObservedBody& body) {}
  virtual void local_declared([[maybe_unused]] const ObservedVariable& local) {}
  virtual void scope_closed([[maybe_unused]] uint16_t locals_in_scope) {}
  virtual void body_ended([[maybe_unused]] const ObservedBodyEnd& end) {}
  virtual void warning([[maybe_unused]] const ObservedWarning& warning) {}
};
