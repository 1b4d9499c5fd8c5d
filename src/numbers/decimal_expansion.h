// The exact decimal value of a float, and rounding of it. Both the screen's
// number format and the printer's formatted fields work from these digits,
// so no value is ever rounded twice.
#pragma once

#include <string>

namespace tarnwick {

// |value| = 0.d1 d2 d3 ... x 10^exponent, d1 nonzero; zero has no digits.
struct Decimal {
  bool negative = false;
  std::string digits;  // '0'..'9', no leading zeros (trailing zeros possible)
  int exponent = 0;    // digits before the point: 1234.5 -> 4, 0.05 -> -1
  bool isZero() const { return digits.empty(); }
};

// Every digit of the float's binary value, exactly.
Decimal exactDecimal(float value);

// Rounded to `significant` digits, half up on the next digit; trailing zeros dropped.
Decimal roundSignificant(Decimal d, int significant);

// Rounded to `places` digits after the point, half away from zero; trailing
// zeros dropped. May become zero (keeping `negative`).
Decimal roundDecimals(Decimal d, int places);

}  // namespace tarnwick
