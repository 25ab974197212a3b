/*
 * Turns typed views of memory into text and into further views, and writes scalars back. A view
 * only describes a place, so each question about its contents peeks at memory again and a view
 * kept across a change shows the new bytes. Dimensions are looked at first, then the reference
 * level, then the named type: an array of references is an array until an element is taken.
 * Computed addresses are masked to wrap at the end of the address space.
 */
#include "debugger/values.h"

#include <cstdlib>

#include "dosrun/hex_text.h"

namespace debugger {

namespace {

// The top bit decides whether a signed value is added: for 8 bits, 200 has bit 128 set and 200 -
// 256 gives "200 (-56)", while 100 stays "100".
std::string signed_beside(uint32_t value, uint32_t bits) {
  std::string text = std::to_string(value);
  uint32_t sign = 1u << (bits - 1);
  if (value & sign) text += " (" + std::to_string(static_cast<int64_t>(value) - (int64_t{1} << bits)) + ")";
  return text;
}

// The quote character itself takes the number form, "#39 (39)", as do control codes and codes from
// 127 up.
std::string char_text(uint8_t code) {
  if (code >= 32 && code < 127 && code != '\'') return "'" + std::string(1, static_cast<char>(code)) + "' (" + std::to_string(code) + ")";
  return "#" + std::to_string(code) + " (" + std::to_string(code) + ")";
}

// A number as the language writes it, or -1..-32768 for a word's signed
// value, a character in quotes, #NN, true or false.
std::optional<long> parse_scalar(const std::string& text) {
  if (text == "true") return 1;
  if (text == "false") return 0;
  if (text.size() == 3 && text[0] == '\'' && text[2] == '\'') return static_cast<unsigned char>(text[1]);
  // The "#" is only dropped, so "#10" and "10" give the same number. An empty text ends up in the
  // empty check below.
  std::string digits = text[0] == '#' ? text.substr(1) : text;
  if (digits.empty()) return std::nullopt;
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    // Both hexadecimal forms leave bare digits for strtol: "0x1F" and "1Fh" become "1F", which is
    // 31. Without either mark the base is 10, even after a leading zero.
    base = 16;
    digits = digits.substr(2);
  } else if (digits.back() == 'h' || digits.back() == 'H') {
    base = 16;
    digits.pop_back();
  }
  char* end = nullptr;
  long value = std::strtol(digits.c_str(), &end, base);
  // A lone "h" is empty by now, and anything strtol left unread, as in "12z", refuses the whole
  // text.
  if (digits.empty() || *end != '\0') return std::nullopt;
  return value;
}

}  // namespace

View view_of(const debug_info::Variable& variable, uint32_t address) {
  return {std::string(variable.ref_level, '@') + variable.name, variable.type, variable.ref_level,
          variable.dimensions, address};
}

uint32_t Values::word(uint32_t address) const {
  return cpu_.peek(address) | static_cast<uint32_t>(cpu_.peek((address + 1) & cpu8086::ADDRESS_MASK)) << 8;
}

// The distance between neighbours along the outermost dimension: for byte[3][4] it is 4, the inner
// row, and size() makes 12 of it. A type the index does not know counts as 0 bytes.
uint32_t Values::element_size(const View& view) const {
  uint32_t size = 4;
  if (view.ref_level == 0) {
    const debug_info::Type* type = index_.type_named(view.type);
    size = type ? type->size : 0;
  }
  // Starts at 1 because the outermost dimension is the count of elements, not part of one.
  for (size_t i = 1; i < view.dimensions.size(); ++i) size *= view.dimensions[i];
  return size;
}

uint32_t Values::size(const View& view) const {
  return view.dimensions.empty() ? element_size(view) : view.dimensions[0] * element_size(view);
}

Values::Reference Values::reference(const View& view) const {
  return {word((view.address + 2) & cpu8086::ADDRESS_MASK), word(view.address)};
}

// Call only with a reference level above 0, since the level is unsigned and would wrap. The result
// has no dimensions.
View Values::target(const View& view) const {
  auto [segment, offset] = reference(view);
  std::string name = view.name.size() > 0 && view.name[0] == '@' ? view.name.substr(1) : view.name;
  return {name, view.type, view.ref_level - 1, {}, cpu8086::linear(static_cast<uint16_t>(segment), static_cast<uint16_t>(offset))};
}

std::string Values::type_text(const View& view) const {
  std::string text = std::string(view.ref_level, '@') + view.type;
  for (uint32_t count : view.dimensions) text += "[" + std::to_string(count) + "]";
  return text;
}

bool Values::has_children(const View& view) const {
  if (!view.dimensions.empty()) return true;
  // A null reference has no child, so the table at address 0 is not shown as its target.
  if (view.ref_level > 0) return !reference(view).null();
  const debug_info::Type* type = index_.type_named(view.type);
  return type && type->structure;
}

std::string Values::scalar_text(const View& view) const {
  uint8_t byte = cpu_.peek(view.address);
  if (view.type == "word") return signed_beside(word(view.address), 16);
  if (view.type == "byte") return signed_beside(byte, 8);
  if (view.type == "char") return char_text(byte);
  if (view.type == "boolean") return std::string(byte ? "true" : "false") + " (" + std::to_string(byte) + ")";
  if (view.type == "void") return "void";
  return "{...}";
}

std::string Values::text(const View& view) const {
  if (!view.dimensions.empty()) return "[" + std::to_string(view.dimensions[0]) + "]";
  if (view.ref_level > 0) {
    Reference at = reference(view);
    if (at.null()) return "NULL";
    return hex(at.segment, 4) + ":" + hex(at.offset, 4);
  }
  return scalar_text(view);
}

std::vector<View> Values::children(const View& view) const {
  std::vector<View> result;
  if (!view.dimensions.empty()) {
    // The index stays below the outermost dimension, so element() always has a value to
    // dereference here.
    for (uint32_t i = 0; i < view.dimensions[0]; ++i) result.push_back(*element(view, i));
    return result;
  }
  if (view.ref_level > 0) {
    if (has_children(view)) result.push_back(target(view));
    return result;
  }
  const debug_info::Type* type = index_.type_named(view.type);
  if (!type) return result;
  for (const debug_info::Variable& field : type->fields)
    result.push_back(view_of(field, (view.address + static_cast<uint32_t>(field.offset)) & cpu8086::ADDRESS_MASK));
  return result;
}

std::optional<View> Values::field(const View& view, const std::string& name) const {
  View through = view;
  while (through.ref_level > 0 && through.dimensions.empty()) through = target(through);
  // Following a reference drops dimensions, so only a view that was an array from the start is
  // turned away here.
  if (!through.dimensions.empty()) return std::nullopt;
  const debug_info::Type* type = index_.type_named(through.type);
  if (!type) return std::nullopt;
  for (const debug_info::Variable& f : type->fields)
    if (f.name == name) return view_of(f, (through.address + static_cast<uint32_t>(f.offset)) & cpu8086::ADDRESS_MASK);
  return std::nullopt;
}

std::optional<View> Values::element(const View& view, uint32_t position) const {
  if (view.dimensions.empty() || position >= view.dimensions[0]) return std::nullopt;
  View item = view;
  std::string base = view.name;
  item.name = base + "[" + std::to_string(position) + "]";
  item.dimensions.erase(item.dimensions.begin());
  // Uses the whole view's element size, not the item's. Element 2 of a byte[3][4] at address 100
  // is a byte[4] at 100 + 2 * 4 = 108.
  item.address = (view.address + position * element_size(view)) & cpu8086::ADDRESS_MASK;
  return item;
}

std::optional<std::string> Values::assign(const View& view, const std::string& text) {
  // The lookup must be tested for null before its structure flag is read; the order of these
  // conditions matters.
  if (!view.dimensions.empty() || view.ref_level > 0 || index_.type_named(view.type) == nullptr ||
      index_.type_named(view.type)->structure || view.type == "void")
    return "only a byte, word, char or boolean can be set";
  std::optional<long> value = parse_scalar(text);
  uint32_t size = view.type == "word" ? 2 : 1;
  // Signed and unsigned spellings are both accepted, so a byte takes -56 or 200 and stores C8h
  // either way. A number too large for strtol comes back as the limit of long and fails the range
  // check.
  long low = size == 2 ? -32768 : -128, high = size == 2 ? 65535 : 255;
  if (!value || *value < low || *value > high) return "\"" + text + "\" is not a value of type " + view.type;
  // Low byte first, the order word() reads; a one-byte type stores only the first.
  uint8_t bytes[2] = {static_cast<uint8_t>(*value & 0xFF), static_cast<uint8_t>((*value >> 8) & 0xFF)};
  cpu_.store(view.address, bytes, size);
  return std::nullopt;
}

}  // namespace debugger
