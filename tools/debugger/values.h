// A program's objects as the debugger shows them: a typed view of memory
// (a type, a reference level, dimensions and an address), its value as
// text, its children (the fields of a structure, the elements of an array,
// the target of a reference) and the change of a scalar. Reads and writes
// go through the core; nothing is cached.
//
//   byte, word   the unsigned value, and the signed one beside it when it
//                differs: "200 (-56)"
//   char         the character and its code: "'A' (65)", "#10 (10)"
//   boolean      "true (1)" or "false (0)"
//   reference    "SSSS:OOOO" (offset word first in memory), "NULL" for 0:0;
//                its one child is the target, named with one "@" less
//   structure    "{...}", children by field
//   array        "[N]", children by index of the outermost dimension
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cpu8086/cpu.h"
#include "debuginfo/debug_info.h"

namespace debugger {

struct View {
  std::string name;       // as shown: "@p", "pool[2]", "value"
  std::string type;
  uint32_t ref_level = 0;
  std::vector<uint32_t> dimensions;
  uint32_t address = 0;   // linear
};

// The view of a declared object at `address`, named with its "@"s.
View view_of(const debug_info::Variable& variable, uint32_t address);

class Values {
 public:
  Values(cpu8086::Cpu& cpu, const debug_info::Index& index) : cpu_(cpu), index_(index) {}

  std::string text(const View& view) const;
  // "word", "@item", "byte[3][4]".
  std::string type_text(const View& view) const;
  bool has_children(const View& view) const;
  // The bytes the object takes: a reference's 4, an array's all.
  uint32_t size(const View& view) const;
  std::vector<View> children(const View& view) const;
  // The child named `field` of a structure (through references), or none.
  std::optional<View> field(const View& view, const std::string& name) const;
  // Element `position` of an array, or none when out of range.
  std::optional<View> element(const View& view, uint32_t position) const;
  // Stores `text` (a number, 'c', #NN, true/false) into a scalar; the error
  // when it cannot.
  std::optional<std::string> assign(const View& view, const std::string& text);

 private:
  // A reference's two words: the offset first in memory, then the segment.
  struct Reference {
    uint32_t segment = 0, offset = 0;
    bool null() const { return segment == 0 && offset == 0; }
  };

  uint32_t element_size(const View& view) const;
  uint32_t word(uint32_t address) const;
  Reference reference(const View& view) const;
  View target(const View& view) const;
  std::string scalar_text(const View& view) const;

  cpu8086::Cpu& cpu_;
  const debug_info::Index& index_;
};

}  // namespace debugger
