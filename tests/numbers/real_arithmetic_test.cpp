#include "numbers/real_arithmetic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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

}  // namespace
}  // namespace tarnwick
