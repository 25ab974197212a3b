// Decimal digits in place: every digit count and its boundaries, labels in
// five digits, and nothing stored past the digits.
#include <gtest/gtest.h>

#include <string>

#include "front/decimal_digits.h"

namespace {

TEST(DecimalDigits, NumbersWithoutLeadingZeros) {
  for (unsigned value : {0u, 7u, 9u, 10u, 42u, 99u, 100u, 305u, 999u, 1000u, 4096u, 9999u, 10000u, 54321u, 65535u}) {
    char text[8] = "#######";
    char* end = put_decimal(text, static_cast<uint16_t>(value));
    EXPECT_EQ(std::string(text, end), std::to_string(value));
    EXPECT_EQ(*end, '#') << value;
  }
}

TEST(DecimalDigits, LabelsInFiveDigits) {
  struct Case {
    uint16_t value;
    const char* text;
  };
  for (const Case& c : {Case{0, "00000"}, Case{1, "00001"}, Case{90, "00090"}, Case{1234, "01234"}, Case{65535, "65535"}}) {
    char text[8] = "#######";
    char* end = put_label_digits(text, c.value);
    EXPECT_EQ(std::string(text, end), c.text);
    EXPECT_EQ(*end, '#') << c.value;
  }
}

}  // namespace
