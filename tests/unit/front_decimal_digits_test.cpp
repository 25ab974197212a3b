// Decimal digits in place: every value as a number and as a label, and
// nothing stored past the room a caller leaves for them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "front/decimal_digits.h"

namespace {

static_assert(DECIMAL_ROOM < 7, "the test buffer holds the room and a byte past it");

TEST(DecimalDigits, NumbersWithoutLeadingZeros) {
  for (unsigned value = 0; value <= 65535; ++value) {
    char text[8] = "#######";
    char* end = put_decimal(text, static_cast<uint16_t>(value));
    ASSERT_EQ(std::string(text, end), std::to_string(value));
    ASSERT_EQ(text[DECIMAL_ROOM], '#') << value;
  }
}

TEST(DecimalDigits, LabelsInFiveDigits) {
  for (unsigned value = 0; value <= 65535; ++value) {
    char expected[8];
    std::snprintf(expected, sizeof expected, "%05u", value);
    char text[8] = "#######";
    char* end = put_label_digits(text, static_cast<uint16_t>(value));
    ASSERT_EQ(std::string(text, end), expected);
    ASSERT_EQ(text[DECIMAL_ROOM], '#') << value;
  }
}

}  // namespace
