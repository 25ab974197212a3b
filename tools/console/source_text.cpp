#include "console/source_text.h"

#include "text/cp866.h"

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view ELLIPSIS = "...";

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that `lead` opens, or 0 for no lead byte.
size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the sequence at `bytes` (of `length`, continuation bytes checked)
// is the shortest form of a character outside the surrogates and below
// 110000h.
bool is_well_formed(std::string_view bytes, size_t length) {
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  unsigned char second = static_cast<unsigned char>(bytes[1]);
  if (length == 3 && lead == 0xE0 && second < 0xA0) return false;  // overlong
  if (length == 3 && lead == 0xED && second >= 0xA0) return false;  // surrogate
  if (length == 4 && lead == 0xF0 && second < 0x90) return false;  // overlong
  if (length == 4 && lead == 0xF4 && second >= 0x90) return false;  // above 10FFFFh
  return true;
}

// The UTF-8 characters of `text` as byte offsets where each begins.
std::vector<size_t> character_starts(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!is_continuation(static_cast<unsigned char>(text[i]))) starts.push_back(i);
  }
  return starts;
}

// Line ends of CR alone: a CR that no LF follows.
bool has_lone_carriage_return(std::string_view source) {
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\r' && (i + 1 == source.size() || source[i + 1] != '\n')) return true;
  }
  return false;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    size_t length = sequence_length(static_cast<unsigned char>(bytes[i]));
    if (length == 0 || i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if (!is_continuation(static_cast<unsigned char>(bytes[i + k]))) return false;
    }
    if (length > 1 && !is_well_formed(bytes.substr(i), length)) return false;
    i += length;
  }
  return true;
}

std::string displayed_source_line(std::string_view line) {
  return is_valid_utf8(line) ? std::string(line) : decode_cp866(line);
}

size_t characters_before(std::string_view text, size_t offset) {
  size_t count = 0;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (!is_continuation(static_cast<unsigned char>(text[i]))) ++count;
  }
  return count;
}

size_t shown_column(std::string_view line, size_t column) {
  if (column == 0 || !is_valid_utf8(line)) return column;
  return characters_before(line, column - 1) + 1;
}

LineWindow window_around(std::string_view line, size_t column) {
  std::vector<size_t> starts = character_starts(line);
  size_t count = starts.size();
  if (count <= SHOWN_LINE_WIDTH) return {std::string(line), column};
  // Room for the text between the cuts: the width less an ellipsis at either end.
  size_t room = SHOWN_LINE_WIDTH - 2 * ELLIPSIS.size();
  size_t point = column == 0 ? 0 : std::min(column, count) - 1;
  size_t first = point > room / 2 ? point - room / 2 : 0;
  if (first + room > count) first = count - room;
  size_t last = first + room;  // one past the last character shown
  LineWindow window;
  if (first > 0) window.text += ELLIPSIS;
  size_t end_byte = last < count ? starts[last] : line.size();
  window.text += line.substr(starts[first], end_byte - starts[first]);
  if (last < count) window.text += ELLIPSIS;
  if (column > 0) window.column_shown = point - first + 1 + (first > 0 ? ELLIPSIS.size() : 0);
  return window;
}

std::vector<std::string> source_byte_notes(std::string_view source) {
  std::vector<std::string> notes;
  if (source.starts_with(BYTE_ORDER_MARK))
    notes.push_back(
        "The source begins with a UTF-8 byte-order mark (bytes EF BB BF), which the compiler reads as "
        "text of line 1: save the file without it.\n");
  if (has_lone_carriage_return(source))
    notes.push_back(
        "The source ends lines with CR alone, which the compiler does not take for a line end: what "
        "shows as several lines is one line to it. End lines with LF or CR LF.\n");
  return notes;
}
