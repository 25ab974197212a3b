// Saturating size arithmetic and decimal literals.
#include <gtest/gtest.h>

#include "front/arithmetic.h"
#include "front/console.h"
#include "front/diagnostics.h"
#include "front/writer.h"
#include "test_compilation.h"
#include "text/messages.h"

namespace {

// Tables of operands and expected results check that 16-bit sums and products stop at 65535
// instead of wrapping, on both sides of that limit. Decimal parsing is checked by its value and,
// for bad input, by the console text captured while it ends the compilation.
struct BinaryCase {
  uint16_t a, b, expected;
};

TEST(Arithmetic, AddSaturating) {
  const BinaryCase cases[] = {{65534, 1, 65535}, {65535, 1, 65535}, {255, 1, 256}, {0, 0, 0}, {40000, 40000, 65535}};
  for (const auto& c : cases) EXPECT_EQ(add_saturating(c.a, c.b), c.expected) << c.a << "+" << c.b;
}

TEST(Arithmetic, MulSaturating) {
  // 255 * 257 is exactly 65535 and so fits, while 256 * 256 is 65536, the first product that must
  // be clamped.
  const BinaryCase cases[] = {{256, 256, 65535}, {255, 257, 65535}, {256, 255, 65280}, {0, 65535, 0}, {65535, 1, 65535}, {300, 300, 65535}};
  for (const auto& c : cases) EXPECT_EQ(mul_saturating(c.a, c.b), c.expected) << c.a << "*" << c.b;
}

TEST(Arithmetic, ParseDecimalValues) {
  EXPECT_EQ(parse_decimal("4294967295"), 4294967295u);
  EXPECT_EQ(parse_decimal("0000000000000000000000001"), 1u);
  EXPECT_EQ(parse_decimal(""), 0u);
  EXPECT_EQ(parse_decimal("65536"), 65536u);
}

// The console text a failing parse_decimal leaves, CP866-encoded.
std::string failure_of(const char* text) {
  TestCompilation compilation;
  std::string console;
  console_set_sink([&](std::string_view bytes) { console.append(bytes); });
  try {
    parse_decimal(text);
  } catch (const CompilerExit& exit) {
    EXPECT_EQ(exit.status, 2);
  }
  // The sink refers to the local string, so it has to be replaced before the function returns.
  console_set_sink({});
  return console;
}

TEST(Arithmetic, ParseDecimalFailures) {
  EXPECT_EQ(failure_of("4294967296"), "\n" + encode_cp866(message_text(Msg::CONSTANT_TOO_LARGE)));
  // The value overflows before the scan reaches "x", so the size error wins over the bad
  // character.
  EXPECT_EQ(failure_of("99999999999x"), "\n" + encode_cp866(message_text(Msg::CONSTANT_TOO_LARGE)));
  EXPECT_EQ(failure_of("12a"), "\n" + encode_cp866(message_text(Msg::BAD_CONSTANT)));
  EXPECT_EQ(failure_of("name"), "\n" + encode_cp866(message_text(Msg::BAD_CONSTANT)));
}

}  // namespace
