// A file name as DOS takes it from a program, before anything touches the
// host:
//  - an optional drive, "C:" (any case), the one drive there is; another
//    letter is a drive that does not exist;
//  - components separated by "\" or "/", a leading one naming the root (the
//    current directory is always the root);
//  - each component 8.3: a name of 1 to 8 characters, then optionally "."
//    and an extension of up to 3, longer parts cut to those lengths as DOS
//    cuts them; letters upper-cased; ".", ".." as directories;
//  - refused: control characters, blanks, any of  " * + , : ; < = > ? [ ] |
//    (wildcards included), a second dot, an empty name or component;
//  - CON, NUL, AUX, PRN, COM1-COM4, LPT1-LPT3 as the last component, with
//    any extension and in any directory (that exists), are devices, never
//    files.
// A name DOS refuses gives DOS's answer for it, path not found (error 3).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class DosDevice {
  NONE,        // a file
  CONSOLE,     // CON: reads standard input, writes standard output
  NUL,         // NUL: reads nothing, discards what is written
  UNATTACHED,  // AUX, PRN and their numbered forms: nothing is attached
};

struct DosPath {
  uint16_t error = 0;              // the DOS error for a name DOS refuses, else 0
  std::vector<std::string> steps;  // the directories to go through: 8.3 names, "." or ".."
  std::string leaf;                // the last component, 8.3 and upper case; "" when it is "." or ".."
  DosDevice device = DosDevice::NONE;
};

DosPath parse_dos_path(std::string_view name);
