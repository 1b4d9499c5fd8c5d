// The exact expansion against the C library's own exact digits, across
// every binary exponent a float has: the short path for values that fit
// 128 bits and the long number for the rest must give the same digits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "numbers/decimal_expansion.h"

namespace tarnwick {
namespace {

// Digits without leading or trailing zeros and the exponent (digits before
// the point), from printf's exact expansion of the value.
Decimal fromPrintf(float value) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.200e", static_cast<double>(std::fabs(value)));
  Decimal d;
  d.negative = std::signbit(value);
  if (value == 0.0f) return d;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') d.digits += *p;
  d.exponent = std::atoi(p + 1) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

void expectExact(float value) {
  Decimal got = exactDecimal(value), want = fromPrintf(value);
  ASSERT_EQ(got.digits, want.digits) << value;
  ASSERT_EQ(got.exponent, want.exponent) << value;
  ASSERT_EQ(got.negative, want.negative) << value;
}

TEST(DecimalExpansion, ValuesAtTheEdgesOfEachPath) {
  for (float v : {0.0f, -0.0f, 1.0f, 18.409f, 0.1f, 1000000.0f, 811293.0f, -627202.5f,
                  std::ldexp(16777215.0f, 104 - 23), std::ldexp(16777215.0f, 105 - 23),  // 2^e, top of the short path
                  std::ldexp(1.0f, -44), std::ldexp(1.0f, -45), std::ldexp(16777215.0f, -44 - 23),
                  std::ldexp(16777215.0f, -45 - 23), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min()})
    expectExact(v);
}

TEST(DecimalExpansion, EveryExponentWithRandomMantissas) {
  std::mt19937 random(20261225);
  for (uint32_t field = 0; field < 255; ++field)
    for (int i = 0; i < 200; ++i) {
      uint32_t bits = (random() & 0x807FFFFFu) | (field << 23);
      expectExact(std::bit_cast<float>(bits));
    }
}

}  // namespace
}  // namespace tarnwick
