/*
 * Writes a float as text by rounding its exact digits once, then laying them out plainly or in E
 * notation, whichever the digit positions call for.
 */
#include "numbers/number_format.h"

#include <cstdlib>

#include "numbers/decimal_expansion.h"

namespace tarnwick {

std::string numberText(float value) {
  if (value == 0.0f) return " 0 ";  // negative zero too
  Decimal d = roundSignificant(exactDecimal(value), 7);
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  std::string text = value < 0 ? "-" : " ";
  // Plain form needs at most 7 places on either side of the point: 1E-7 has e = -6 and n = 1, so
  // it still prints as .0000001.
  if (e <= 7 && e - n >= -7) {
    if (e >= n) {
      text += d.digits;
      text.append(e - n, '0');
    } else if (e > 0) {
      text += d.digits.substr(0, e);
      text += '.';
      text += d.digits.substr(e);
    } else {
      text += '.';
      text.append(-e, '0');
      text += d.digits;
    }
  } else {
    text += d.digits[0];
    if (n > 1) {
      text += '.';
      text += d.digits.substr(1);
    }
    int power = e - 1;
    text += power < 0 ? "E-" : "E+";
    int magnitude = std::abs(power);
    // Two digits suffice, as a finite float stays below 10^39.
    text += static_cast<char>('0' + magnitude / 10);
    text += static_cast<char>('0' + magnitude % 10);
  }
  text += ' ';
  return text;
}

std::string integerText(int16_t value) { return numberText(static_cast<float>(value)); }

}  // namespace tarnwick
