#include "vasm/assembler.h"

#include <map>
#include <vector>

#include "common/com_limits.h"
#include "dialect/refusal.h"
#include "vasm/machine_code.h"

namespace {

constexpr uint32_t COM_ORIGIN = 0x100;

// The dialect's spelling of a nasm label: LNNNNN is @NNNNN, U_NAME is NAME.
std::string dialect_label(const std::string& nasm_label) {
  if (nasm_label.rfind("U_", 0) == 0) return nasm_label.substr(2);
  return "@" + nasm_label.substr(1);
}

// A line that defines bytes or a label, with its place in the image.
struct PlacedLine {
  int number = 0;          // 1-based source line
  std::string text;        // the line as written, for a refusal found later
  ProgramLine line;
  Reach reach = Reach::SHORT;
  int length = 0;          // in bytes, at this reach
  uint32_t address = 0;
};

int length_of(const ProgramLine& line, Reach reach) {
  if (line.instruction) return instruction_length(*line.instruction, reach);
  if (line.data) return static_cast<int>(line.data->items.size()) * line.data->width;
  return 0;
}

// A refusal of a line found after reading: its index in the placed lines.
struct LaterRefusal {
  size_t index;
  std::string reason;
};

// The result of `work` for line `index`, a Refusal turned into a
// LaterRefusal of that line.
template <typename Work>
auto guarded(size_t index, Work work) {
  try {
    return work();
  } catch (const Refusal& refusal) {
    throw LaterRefusal{index, refusal.what()};
  }
}

// The program's state from reading to the image: its lines in order, where
// each label stands, and the bytes.
class ProgramAssembler {
 public:
  // Keeps a checked line; throws Refusal for an instruction nasm refuses.
  // Refuses the line where the shortest layout passes a .COM's size.
  void add(int number, std::string_view text, const ProgramLine& line) {
    if (line.instruction) check_encodable(*line.instruction);
    if (!line.label.empty()) {
      if (label_lines_.size() + redefinitions_.size() >= MAX_LABELS)
        throw Refusal("more labels than vasm takes (" + std::to_string(MAX_LABELS) + ")");
      if (label_lines_.count(line.label)) redefinitions_.push_back(lines_.size());
      else label_lines_[line.label] = lines_.size();
    }
    if (!line.instruction && !line.data && line.label.empty()) return;
    int length = length_of(line, Reach::SHORT);
    shortest_size_ += static_cast<size_t>(length);
    if (shortest_size_ > MAX_COM_SIZE) throw Refusal(com_size_refusal());
    kept_text_ += text.size();
    if (kept_text_ > MAX_KEPT_TEXT)
      throw Refusal("more text in lines of code and labels than any .COM program has (" +
                    std::to_string(MAX_KEPT_TEXT) + " bytes)");
    lines_.push_back({number, std::string(text), line, Reach::SHORT, length});
  }

  // Settles the reach of every jump with two lengths, places every line and
  // encodes it; throws LaterRefusal.
  std::string assemble() {
    settle_lengths();
    check_redefinitions();
    std::string image;
    for (size_t i = 0; i < lines_.size(); ++i) {
      std::vector<uint8_t> bytes = guarded(i, [&] { return encode(lines_[i]); });
      image.append(bytes.begin(), bytes.end());
    }
    return image;
  }

  int line_number(size_t index) const { return lines_[index].number; }
  const std::string& line_text(size_t index) const { return lines_[index].text; }

  // The place of every one of `line_count` text lines, once assemble() is
  // done; lines that were not kept take the address of the next byte.
  std::vector<Assembly::LinePlace> line_places(size_t line_count) const {
    std::vector<Assembly::LinePlace> places(line_count);
    uint32_t next = lines_.empty() ? COM_ORIGIN : lines_.back().address + static_cast<uint32_t>(lines_.back().length);
    size_t kept = lines_.size();
    for (size_t line = line_count; line-- > 0;) {
      while (kept > 0 && static_cast<size_t>(lines_[kept - 1].number) > line + 1) --kept;
      if (kept > 0 && static_cast<size_t>(lines_[kept - 1].number) == line + 1) {
        const PlacedLine& placed = lines_[kept - 1];
        places[line] = {placed.address, static_cast<uint32_t>(placed.length)};
        next = placed.address;
      } else {
        places[line] = {next, 0};
      }
    }
    return places;
  }

  // Every label's address in the dialect's spelling, once assemble() is done.
  std::map<std::string, uint32_t> label_addresses() const {
    std::map<std::string, uint32_t> labels;
    for (const auto& [label, index] : label_lines_) labels[dialect_label(label)] = lines_[index].address;
    return labels;
  }

 private:
  // Starts with every such jump short and makes near each one that does not
  // reach, until no length changes: lengths only grow, so this ends, and it
  // ends at the shortest layout in which every short jump reaches.
  void settle_lengths() {
    bool changed = true;
    while (changed) {
      place_lines();
      changed = false;
      for (size_t i = 0; i < lines_.size(); ++i) {
        PlacedLine& placed = lines_[i];
        if (!placed.line.instruction || !has_two_reaches(*placed.line.instruction) || placed.reach == Reach::NEAR)
          continue;
        uint32_t target = guarded(i, [&] { return label_address(placed.line.instruction->operands[0].target); });
        if (!short_jump_reaches(placed.address, 2, target)) {
          placed.reach = Reach::NEAR;
          placed.length = length_of(placed.line, Reach::NEAR);
          changed = true;
        }
      }
    }
  }

  // A label may be defined again only where it already stands.
  void check_redefinitions() const {
    for (size_t index : redefinitions_) {
      const std::string& label = lines_[index].line.label;
      if (lines_[index].address != lines_[label_lines_.at(label)].address)
        throw LaterRefusal{index, "label \"" + dialect_label(label) + "\" is defined again elsewhere"};
    }
  }

  void place_lines() {
    uint32_t address = COM_ORIGIN;
    for (PlacedLine& placed : lines_) {
      placed.address = address;
      address += static_cast<uint32_t>(placed.length);
    }
  }

  std::vector<uint8_t> encode(const PlacedLine& placed) const {
    LabelAddress address_of = [this](const std::string& label) { return label_address(label); };
    if (placed.line.instruction)
      return encode_instruction(*placed.line.instruction, placed.address, placed.reach, address_of);
    if (placed.line.data) return encode_data(*placed.line.data, address_of);
    return {};
  }

  uint32_t label_address(const std::string& label) const {
    auto found = label_lines_.find(label);
    if (found == label_lines_.end()) throw Refusal("label \"" + dialect_label(label) + "\" is not defined");
    return lines_[found->second].address;
  }

  std::vector<PlacedLine> lines_;
  size_t shortest_size_ = 0;                   // the image's size with every jump short
  size_t kept_text_ = 0;                       // the bytes of the lines in lines_
  std::map<std::string, size_t> label_lines_;  // label -> index in lines_ of its first definition
  std::vector<size_t> redefinitions_;          // indices of the later definitions
};

}  // namespace

Assembly assemble_program(std::string_view source) { return assemble_program_lines(lines_of(source)); }

Assembly assemble_program_lines(const NextLine& next_line) {
  Assembly result;
  ProgramAssembler assembler;
  std::string text;
  size_t line_count = 0;
  NextLine keeping_text = [&](std::string& line) { return next_line(line) && (text = line, ++line_count, true); };
  result.refused = read_program_lines(
      keeping_text, [&](int number, const ProgramLine& line) { assembler.add(number, text, line); });
  if (result.refused) return result;
  try {
    result.image = assembler.assemble();
    result.labels = assembler.label_addresses();
    result.lines = assembler.line_places(line_count);
  } catch (const LaterRefusal& later) {
    result.refused = RefusedLine{assembler.line_number(later.index), assembler.line_text(later.index), later.reason};
  }
  return result;
}

std::string describe_assembly_refusal(const RefusedLine& refused, std::string_view source_name) {
  return std::string(source_name) + ":" + std::to_string(refused.line) + ": cannot assemble \"" + refused.text +
         "\": " + refused.reason;
}
