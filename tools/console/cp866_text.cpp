/*
 * Turns CP866 bytes into UTF-8 one at a time: ASCII is copied, and the upper half is looked up in
 * a table of 128 strings.
 */
#include "console/cp866_text.h"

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

}  // namespace

std::string decode_cp866(std::string_view bytes) {
  std::string text;
  // Two bytes suffice for a Cyrillic letter; box-drawing characters take three, so the string may
  // still grow.
  text.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // Plain char may be signed, which would make the index negative. E0h gives index 60h, the
    // letter "р".
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else {
      text += UPPER_HALF[byte - 0x80];
    }
  }
  return text;
}
