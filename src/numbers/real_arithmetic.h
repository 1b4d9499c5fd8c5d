// Single-precision arithmetic with the range of the program's reals: a
// magnitude of 2^127 (about 1.7E+38) or more is "Overflow", a nonzero result
// below the least normal float becomes 0, and a negative zero is zero.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "system/fault.h"

namespace tarnwick {

inline constexpr float kRealLimit = 1.70141183e38f;  // 2^127

inline float checkedReal(float v, SourceLocation where = SourceLocation::current()) {
  // The common case, a normal value below 2^127, in one compare (the
  // outlook's continuations run millions of exchanges); the rest below.
  // The bits shifted left once lose the sign: a normal magnitude below
  // 2^127 is then in [2^24, 0xFE000000).
  const uint32_t twice = std::bit_cast<uint32_t>(v) << 1;
  if (twice - 0x01000000u < 0xFE000000u - 0x01000000u) [[likely]]
    return v;
  if (!(std::fabs(v) < kRealLimit)) raiseFault(FaultKind::Overflow, where);  // NaN too
  if (std::fabs(v) < std::numeric_limits<float>::min()) return 0.0f;         // also turns -0 into 0
  return v;
}

// Rounds down, without a call into the C library where the processor has no
// rounding instruction (the outlook's continuations round millions of
// losses). Every float of magnitude 2^23 or more is whole already. Unlike
// std::floor it gives +0 for -0, so a value checkedReal has passed rounds to
// one it would pass unchanged.
inline float floorReal(float v) {
  if (!(std::fabs(v) < 8388608.0f)) return v;                   // whole, infinite or NaN
  const float t = static_cast<float>(static_cast<int32_t>(v));  // towards zero
  return t > v ? t - 1.0f : t;
}

inline float add(float a, float b, SourceLocation where = SourceLocation::current()) {
  return checkedReal(a + b, where);
}
// The same where `v` is a value checkedReal has passed and `whole` a whole
// number of at most 2^24, as every bonus to a percent is: the sum is then 0
// or normal (a nonzero sum is a multiple of v's last place or at least 1/2)
// and below 2^127 (a value within 2^24 of 2^127 rounds back to itself), so
// there is nothing to check. The continuations add millions of bonuses.
inline float addWhole(float v, float whole) { return v + whole; }
inline float sub(float a, float b, SourceLocation where = SourceLocation::current()) {
  return checkedReal(a - b, where);
}
inline float mul(float a, float b, SourceLocation where = SourceLocation::current()) {
  return checkedReal(a * b, where);
}
inline float divide(float a, float b, SourceLocation where = SourceLocation::current()) {
  if (b == 0.0f) raiseFault(FaultKind::DivisionByZero, where);
  return checkedReal(a / b, where);
}

}  // namespace tarnwick
