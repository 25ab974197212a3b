// The fuzz target's checks must tell well-formed runs from broken ones: a
// table of consoles and outputs, each with the verdict it must get.
#include <gtest/gtest.h>

#include <string>

#include "compiler_checks.h"
#include "front/console.h"
#include "text/messages.h"

namespace {

const std::string kProgress = "\rSOURCE.VLD(2)\rSOURCE.VLD(3)";
const std::string kMissingIdentifier = encode_cp866(message_text(Msg::NO_IDENTIFIER));
const std::string kUndefinedFunction = encode_cp866(message_text(Msg::FUNCTION_UNDEFINED));

struct ConsoleCase {
  std::string console;
  int status;
  bool well_formed;
};

TEST(CheckConsole, TellsWellFormedConsolesFromBrokenOnes) {
  const ConsoleCase cases[] = {
      {"\n", 0, true},
      {kProgress + "\n", 0, true},
      {kProgress + "\n" + kMissingIdentifier, 2, true},
      {"\nf" + kUndefinedFunction, 2, true},
      {"\n" + encode_cp866(message_text(Msg::EXPRESSION_TOO_DEEP)), 2, true},
      {kProgress, 0, false},                                   // no final line end
      {kProgress + "\nx", 0, false},                           // text after it
      {"\rSOURCE.VLD(3)\n", 0, false},                         // line 2 skipped
      {kProgress + "\n" + kMissingIdentifier + "x", 2, false},  // not a message
      {"\n1f" + kUndefinedFunction, 2, false},
      {"\n" + kMissingIdentifier, 1, false},
      {"\n", 2, false},
  };
  for (const ConsoleCase& c : cases) {
    EXPECT_EQ(check_console(c.console, c.status).empty(), c.well_formed) << c.console;
  }
}

std::string lines(std::initializer_list<const char*> texts) {
  std::string out;
  for (const char* text : texts) out += std::string(text) + "\r\n";
  return out;
}

TEST(CheckOutput, TellsWellFormedOutputsFromBrokenOnes) {
  const std::string head = "        code    segment";
  const std::string tail = "        end     @00001";
  struct OutputCase {
    std::string output;
    bool well_formed;
  };
  const OutputCase cases[] = {
      {lines({head.c_str(), "@00002: nop", "        jmp     @00002", tail.c_str()}), true},
      {lines({head.c_str(), "        jmp     @00003", tail.c_str()}), false},        // no such label
      {lines({head.c_str(), "        jmp     @00000", tail.c_str()}), false},        // placeholder left
      {lines({head.c_str(), "@00002: nop", "@00002: nop", tail.c_str()}), false},    // label twice
      {lines({head.c_str(), "@0002:  nop", tail.c_str()}), false},                  // bad prefix
      {lines({head.c_str(), "      nop", tail.c_str()}), false},                    // short prefix
      {lines({head.c_str(), tail.c_str()}) + "        nop\n", false},               // LF alone
      {lines({head.c_str()}), false},                                                // no end line
  };
  for (const OutputCase& c : cases) {
    EXPECT_EQ(check_output(c.output, true).empty(), c.well_formed) << c.output;
  }
  // With "asm" lines in the source, jumps may name labels of their own.
  EXPECT_TRUE(check_output(lines({head.c_str(), "        jmp     @00003", tail.c_str()}), false).empty());
}

}  // namespace
