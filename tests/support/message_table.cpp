// Prints the compiler's message table, one row per line, for the Python
// tests (toolchain.message_table reads it): identifier, text and English
// gloss, separated by TABs, in UTF-8, with each line end of a text written
// as \n.
#include <cstdio>
#include <string>

#include "text/messages.h"

namespace {

std::string escaped(const char* text) {
  std::string out;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\n') {
      out += "\\n";
    } else if (*c == '\\') {
      out += "\\\\";
    } else {
      out += *c;
    }
  }
  return out;
}

}  // namespace

int main() {
  for (const MessageEntry* row = message_table_begin(); row != message_table_end(); ++row) {
    std::printf("%s\t%s\t%s\n", row->name, escaped(row->text).c_str(), escaped(row->english).c_str());
  }
  return 0;
}
