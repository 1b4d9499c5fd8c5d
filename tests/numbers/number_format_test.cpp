/*
 * Compares numberText and integerText with texts written out by hand. Each text is a minus or a
 * blank, the digits, then one blank, and the whole string must match, so a lost blank fails as
 * surely as a wrong digit.
 */
#include "numbers/number_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "support/real_text.h"

namespace tarnwick {
namespace {

struct NumberCase {
  float value;
  const char* text;
};

// Names a failing row by its value through realText; without it GoogleTest would print the raw
// bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << testing::realText(c.value); }

class NumberFormatTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormatTest, WritesSignDigitsAndTrailingBlank) { EXPECT_EQ(numberText(GetParam().value), GetParam().text); }

// Trailing zeros go before the form is chosen: 0.0001234 ends at the seventh place and stays
// fixed, while 0.00012345 would need an eighth and takes an exponent. Above 1, eight digits before
// the point are too many, even for 10000000.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormatTest,
    ::testing::Values(NumberCase{0.0f, " 0 "}, NumberCase{1.0f, " 1 "}, NumberCase{-1.0f, "-1 "},
                      NumberCase{0.5f, " .5 "}, NumberCase{-0.5f, "-.5 "}, NumberCase{123.456f, " 123.456 "},
                      NumberCase{2.0f / 3.0f, " .6666667 "}, NumberCase{1234.5678f, " 1234.568 "},
                      NumberCase{1234567.0f, " 1234567 "}, NumberCase{12345678.0f, " 1.234568E+07 "},
                      NumberCase{10000000.0f, " 1E+07 "}, NumberCase{0.0001f, " .0001 "},
                      NumberCase{0.0001234f, " .0001234 "}, NumberCase{0.00012345f, " 1.2345E-04 "},
                      NumberCase{0.00000001f, " 1E-08 "},
                      // Negative zero is zero.
                      NumberCase{-0.0f, " 0 "},
                      // Rounding to seven digits carries through the nines of
                      // 9.99999951E-17 into a new leading digit.
                      NumberCase{9.99999951e-17f, " 1E-16 "}, NumberCase{99999.99f, " 99999.99 "},
                      NumberCase{0.1f, " .1 "}, NumberCase{22.5f, " 22.5 "}, NumberCase{266.6667f, " 266.6667 "},
                      // Largest and smallest magnitudes a real may hold.
                      NumberCase{1.7e38f, " 1.7E+38 "}, NumberCase{-1.2e-38f, "-1.2E-38 "},
                      // Last fixed place is the seventh after the point.
                      NumberCase{0.1234567f, " .1234567 "}, NumberCase{0.01234567f, " 1.234567E-02 "}));

// The ends of the signed 16-bit range have five digits, so no exponent is needed.
TEST(IntegerFormat, AlwaysFixed) {
  EXPECT_EQ(integerText(32767), " 32767 ");
  EXPECT_EQ(integerText(-32768), "-32768 ");
  EXPECT_EQ(integerText(0), " 0 ");
  EXPECT_EQ(integerText(2), " 2 ");
}

}  // namespace
}  // namespace tarnwick
