// Checks the number format against an independent derivation: the C
// library's exact decimal expansion of the value, rounded half up to 7
// significant digits by a routine of this test's own.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "numbers/number_format.h"

namespace tarnwick {
namespace {

// The expected text, built from printf's exact digits.
std::string oracle(float value) {
  if (value == 0.0f) return " 0 ";
  char buf[256];
  std::snprintf(buf, sizeof buf, "%.120e", static_cast<double>(std::fabs(value)));
  // buf: d.ddddd...e+XX ; every digit of a float fits in 120 places.
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int power = std::atoi(p + 1);  // value = d.ddd x 10^power
  // Round half up on the eighth digit, by hand.
  bool up = digits[7] >= '5';
  digits.resize(7);
  if (up) {
    int i = 6;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) {
      digits = "1000000";
      ++power;
    } else {
      ++digits[i];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());
  const int e = power + 1;  // digits before the point
  std::string out = value < 0 ? "-" : " ";
  if (e <= 7 && e - n >= -7) {
    if (e >= n) {
      out += digits + std::string(e - n, '0');
    } else if (e > 0) {
      out += digits.substr(0, e) + "." + digits.substr(e);
    } else {
      out += "." + std::string(-e, '0') + digits;
    }
  } else {
    out += digits.substr(0, 1);
    if (n > 1) out += "." + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", e - 1 < 0 ? '-' : '+', std::abs(e - 1));
    out += exp;
  }
  return out + " ";
}

TEST(NumberFormatOracle, HardCases) {
  const float cases[] = {
      1234568.5f, 1234567.5f,    9999999.5f,   999999.95f,     0.99999995f,     1.0f,        10.0f,
      100.0f,     1e7f,          1e8f,         1e-7f,          1e-8f,           1e-6f,       0.1f,
      0.01f,      1e38f,         1.7e38f,      1.70141173e38f, 1.17549435e-38f, 1.2e-38f,    3.0f / 7.0f,
      123456.75f, 0.00012345f,   0.0001234f,   16777215.0f,    16777216.0f,     8388607.5f,  99999.995f,
      5e-5f,      4.9999999e-5f, 0.123456749f, 0.5f,           -0.5f,           -1234568.5f, 65535.0f,
  };
  for (float v : cases) {
    EXPECT_EQ(numberText(v), oracle(v)) << std::hexfloat << v;
    EXPECT_EQ(numberText(-v), oracle(-v)) << std::hexfloat << -v;
  }
  for (int p = -38; p <= 38; ++p) {
    float v = std::pow(10.0f, static_cast<float>(p));
    if (!(v < 1.70141183e38f) || v < 1.17549435e-38f) continue;
    EXPECT_EQ(numberText(v), oracle(v)) << "10^" << p;
  }
}

TEST(NumberFormatOracle, AMillionRandomValuesOverTheWholeRange) {
  std::mt19937 gen(20261222);
  // Exponent fields 1..253 keep the magnitude between the least normal
  // float and 2^127, the range a real may hold.
  std::uniform_int_distribution<uint32_t> field(1, 253), mantissa(0, 0x7FFFFF), sign(0, 1);
  int mismatches = 0;
  for (int i = 0; i < 1000000; ++i) {
    uint32_t bits = (sign(gen) << 31) | (field(gen) << 23) | mantissa(gen);
    float v = std::bit_cast<float>(bits);
    std::string got = numberText(v), want = oracle(v);
    if (got != want && ++mismatches <= 10) ADD_FAILURE() << std::hexfloat << v << ": " << got << " vs " << want;
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace tarnwick
