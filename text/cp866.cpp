/*
 * Converts between CP866 bytes and UTF-8 through one 128-entry table, copying ASCII straight
 * across in both directions. Decoding indexes the table by byte; encoding searches a map built
 * from the same table on first use, so the two directions cannot disagree. Encoding reports no
 * failure: what it cannot map becomes '?'.
 */
#include "text/cp866.h"

#include <map>

namespace {

// The characters of 80h to FFh, in order, as UTF-8.
constexpr const char* UPPER_HALF[128] = {
    "А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "Й", "К", "Л", "М", "Н", "О", "П",
    "Р", "С", "Т", "У", "Ф", "Х", "Ц", "Ч", "Ш", "Щ", "Ъ", "Ы", "Ь", "Э", "Ю", "Я",
    "а", "б", "в", "г", "д", "е", "ж", "з", "и", "й", "к", "л", "м", "н", "о", "п",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю", "я",
    "Ё", "ё", "Є", "є", "Ї", "ї", "Ў", "ў", "°", "∙", "·", "√", "№", "¤", "■", "\u00A0",
};

// The length of the UTF-8 sequence that `lead` begins, 0 for a byte that
// begins none.
size_t sequence_length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// The byte of each character of the upper half, by its UTF-8 sequence.
const std::map<std::string_view, char>& upper_half_bytes() {
  static const std::map<std::string_view, char> bytes = [] {
    std::map<std::string_view, char> table;
    // The keys are views of string literals, which live as long as the program, so the map holds
    // no dangling text.
    for (unsigned i = 0; i < 128; ++i) table.emplace(UPPER_HALF[i], static_cast<char>(0x80 + i));
    return table;
  }();
  return bytes;
}

}  // namespace

std::string decode_cp866(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else {
      // 80h gives index 0, "А", and FFh gives index 127, the no-break space.
      text += UPPER_HALF[byte - 0x80];
    }
  }
  return text;
}

std::string encode_cp866(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      bytes.push_back(text[i++]);
      continue;
    }
    size_t length = sequence_length(lead);
    // Only one byte is skipped here, so reading resumes at the very next one: "x\xD0" has i = 1
    // and length 2, past the size of 2, and gives "x?".
    if (length == 0 || i + length > text.size()) {
      bytes.push_back('?');
      ++i;
      continue;
    }
    auto found = upper_half_bytes().find(text.substr(i, length));
    bytes.push_back(found == upper_half_bytes().end() ? '?' : found->second);
    i += length;
  }
  return bytes;
}
