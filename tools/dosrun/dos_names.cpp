/*
 * Splits a DOS path into upper-case 8.3 components: the directories go to steps, the last one to
 * leaf, together with the device it names. Only drive C is accepted, with or without its letter.
 * Each component passes through short_name, whose empty result makes the whole path fail with
 * PATH_NOT_FOUND.
 */
#include "dosrun/dos_names.h"

#include <array>

#include "dosrun/dos_errors.h"

namespace {

constexpr size_t NAME_LENGTH = 8;
constexpr size_t EXTENSION_LENGTH = 3;

// Takes an unsigned char so that bytes from 0x80 up are not negative and caught by the first test.
bool refused_character(unsigned char c) {
  if (c <= ' ') return true;
  for (char bad : std::string_view("\"*+,:;<=>?[]|"))
    if (c == static_cast<unsigned char>(bad)) return true;
  return false;
}

std::string upper_case(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// The component in 8.3 form, or "" when DOS refuses it.
std::string short_name(std::string_view component) {
  if (component == "." || component == "..") return std::string(component);
  size_t dot = component.find('.');
  std::string_view name = component.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
  if (name.empty() || extension.find('.') != std::string_view::npos) return "";
  for (unsigned char c : component)
    if (c != '.' && refused_character(c)) return "";
  // Long parts are cut, not refused: "longfilename.text" becomes LONGFILE.TEX.
  std::string result = upper_case(name.substr(0, NAME_LENGTH));
  if (!extension.empty()) result += "." + upper_case(extension.substr(0, EXTENSION_LENGTH));
  return result;
}

// The extension is ignored, so CON.TXT is the console too. Expects the upper-case result of
// short_name.
DosDevice device_named(const std::string& short_component) {
  std::string name = short_component.substr(0, short_component.find('.'));
  if (name == "CON") return DosDevice::CONSOLE;
  if (name == "NUL") return DosDevice::NUL;
  static const std::array<const char*, 9> unattached = {"AUX",  "PRN",  "COM1", "COM2", "COM3",
                                                        "COM4", "LPT1", "LPT2", "LPT3"};
  for (const char* device : unattached)
    if (name == device) return DosDevice::UNATTACHED;
  return DosDevice::NONE;
}

DosPath refused() {
  DosPath path;
  path.error = dos_error::PATH_NOT_FOUND;
  return path;
}

}  // namespace

DosPath parse_dos_path(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') {
    if (name[0] != 'C' && name[0] != 'c') return refused();
    name.remove_prefix(2);
  }
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) name.remove_prefix(1);
  DosPath path;
  for (;;) {
    size_t end = name.find_first_of("\\/");
    std::string component = short_name(name.substr(0, end));
    // Also catches an empty path, a doubled separator and a trailing one, as in "dir\".
    if (component.empty()) return refused();
    if (end == std::string_view::npos) {
      // These name a directory, so they become a step and leaf is not set.
      if (component == "." || component == "..") {
        path.steps.push_back(component);
      } else {
        path.leaf = component;
        path.device = device_named(component);
      }
      return path;
    }
    if (device_named(component) != DosDevice::NONE) return refused();
    path.steps.push_back(component);
    name.remove_prefix(end + 1);
  }
}
