#include "numbers/real_arithmetic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace tarnwick {
namespace {

// floorReal stands in for std::floor where losses are rounded: it must agree
// to the bit on every float, but for the sign of a zero (which checkedReal
// then makes 0 anyway).
bool sameFloor(float v) {
  const float want = std::floor(v);
  const float got = floorReal(v);
  if (std::isnan(want)) return std::isnan(got);
  if (want == 0.0f) return got == 0.0f && checkedReal(got) == checkedReal(want);
  return std::bit_cast<uint32_t>(want) == std::bit_cast<uint32_t>(got);
}

TEST(FloorReal, AgreesWithTheLibraryOnEdgeCases) {
  const float inf = std::numeric_limits<float>::infinity();
  for (float v : {0.0f,
                  -0.0f,
                  0.25f,
                  -0.25f,
                  0.5f,
                  -0.5f,
                  0.999999f,
                  -0.999999f,
                  1.0f,
                  -1.0f,
                  1.5f,
                  -1.5f,
                  2.0f,
                  -2.0f,
                  33.2f,
                  -33.2f,
                  8388607.5f,
                  -8388607.5f,
                  8388608.0f,
                  -8388608.0f,
                  16777217.0f,
                  3.0e38f,
                  -3.0e38f,
                  inf,
                  -inf,
                  std::numeric_limits<float>::denorm_min(),
                  -std::numeric_limits<float>::min(),
                  std::numeric_limits<float>::quiet_NaN()})
    EXPECT_TRUE(sameFloor(v)) << v;
}

TEST(FloorReal, AgreesWithTheLibraryOnEveryFloatInASweep) {
  // Every 997th bit pattern: every exponent, both signs, fractions of all kinds.
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 997) {
    const float v = std::bit_cast<float>(static_cast<uint32_t>(bits));
    ASSERT_TRUE(sameFloor(v)) << std::hexfloat << v;
  }
}

// checkedReal's one comparison on the bits against the range it stands for:
// a magnitude of 2^127 or more (or NaN) is an Overflow, a magnitude below
// the least normal float is 0, anything else passes unchanged.
TEST(CheckedReal, TheBitTestIsTheRangeOfTheProgramsReals) {
  auto expected = [](float v) -> std::optional<float> {
    if (!(std::fabs(v) < kRealLimit)) return std::nullopt;
    if (std::fabs(v) < std::numeric_limits<float>::min()) return 0.0f;
    return v;
  };
  auto same = [&](float v) {
    const std::optional<float> want = expected(v);
    try {
      const float got = checkedReal(v);
      return want && std::bit_cast<uint32_t>(got) == std::bit_cast<uint32_t>(*want);
    } catch (const Fault& f) {
      return !want && f.kind() == FaultKind::Overflow;
    }
  };
  const float least = std::numeric_limits<float>::min();
  for (float v : {kRealLimit, -kRealLimit, std::nextafter(kRealLimit, 0.0f), -std::nextafter(kRealLimit, 0.0f), least,
                  -least, std::nextafter(least, 0.0f), -std::nextafter(least, 0.0f), 0.0f, -0.0f})
    EXPECT_TRUE(same(v)) << std::hexfloat << v;
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 997) {
    const float v = std::bit_cast<float>(static_cast<uint32_t>(bits));
    ASSERT_TRUE(same(v)) << std::hexfloat << v;
  }
}

// A division by zero is its own fault, whatever the dividend (0 / 0 too,
// which the hardware makes a NaN, an Overflow for checkedReal), and shows
// as the manual gives it, at the address of the division in the program;
// a divisor only near zero gives an Overflow where the quotient is too big.
TEST(Divide, ByZeroIsADivisionByZeroAtTheDivisionsAddress) {
  const SourceLocation here = SourceLocation::current();
  auto faultOf = [&](float a, float b) -> std::optional<Fault> {
    try {
      divide(a, b, here);
    } catch (const Fault& f) {
      return f;
    }
    return std::nullopt;
  };
  // The address of any fault raised at `here`: a tag of the file, then the line.
  const std::string address = Fault(FaultKind::Overflow, here).line().substr(std::string("Overflow").size());
  char line[8];
  std::snprintf(line, sizeof line, ":%04X", static_cast<unsigned>(here.line()));
  ASSERT_TRUE(address.starts_with(" at address ") && address.ends_with(line) && address.size() == 21) << address;

  const float least = std::numeric_limits<float>::min();
  for (float a : {1.0f, -1.0f, 0.0f, least, std::nextafter(kRealLimit, 0.0f)})
    for (float b : {0.0f, -0.0f}) {
      SCOPED_TRACE(testing::Message() << a << " / " << b);
      const std::optional<Fault> f = faultOf(a, b);
      ASSERT_TRUE(f.has_value());
      EXPECT_EQ(f->kind(), FaultKind::DivisionByZero);
      EXPECT_STREQ(f->what(), "Division by zero");
      EXPECT_EQ(f->line(), "Division by zero" + address);
    }
  EXPECT_EQ(faultOf(10.0f, least).value().kind(), FaultKind::Overflow);
  EXPECT_FALSE(faultOf(1.0f, least).has_value());
  EXPECT_FALSE(faultOf(0.0f, least).has_value());
}

// addWhole leaves out add's check: for any value in range and any whole
// amount up to 2^24 the check would pass the sum unchanged.
TEST(AddWhole, IsAddWhereTheCheckCouldNeverAct) {
  const float top = std::nextafter(kRealLimit, 0.0f);
  const float least = std::numeric_limits<float>::min();
  const float amounts[] = {-16777216.0f, -30, -20, -10, -5, -1, 0, 1, 5, 10, 15, 20, 30, 16777216.0f};
  auto same = [&](float v, float a) {
    return std::bit_cast<uint32_t>(addWhole(v, a)) == std::bit_cast<uint32_t>(add(v, a));
  };
  // What checkedReal passes unchanged: +0 or a normal magnitude below 2^127.
  auto inRange = [&](float v) { return std::bit_cast<uint32_t>(checkedReal(v)) == std::bit_cast<uint32_t>(v); };
  for (float a : amounts) {
    // Sums that cancel to 0, land just off it, or sit at the ends of the range.
    for (float v : {-a, std::nextafter(-a, 0.0f), std::nextafter(-a, -100.0f), top, -top, least, -least, 0.0f,
                    std::nextafter(-a + 0.5f, 0.0f)})
      if (inRange(v)) {
        EXPECT_TRUE(same(v, a)) << std::hexfloat << v << " + " << a;
      }
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 9973) {
      const float v = std::bit_cast<float>(static_cast<uint32_t>(bits));
      if (!(std::fabs(v) < kRealLimit) || !inRange(v)) continue;
      ASSERT_TRUE(same(v, a)) << std::hexfloat << v << " + " << a;
    }
  }
}

}  // namespace
}  // namespace tarnwick
