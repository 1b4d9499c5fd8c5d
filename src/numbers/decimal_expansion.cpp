#include "numbers/decimal_expansion.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace tarnwick {

namespace {

// A nonnegative integer in base 10^9, least significant limb first: wide
// enough for any float's mantissa times 2^104 or 5^149.
class BigDecimal {
 public:
  explicit BigDecimal(uint32_t v) {
    limbs_.push_back(v % kBase), limbs_.push_back(v / kBase);
    trim();
  }

  void multiply(uint32_t k) {
    uint64_t carry = 0;
    for (auto& limb : limbs_) {
      uint64_t x = static_cast<uint64_t>(limb) * k + carry;
      limb = static_cast<uint32_t>(x % kBase);
      carry = x / kBase;
    }
    while (carry) {
      limbs_.push_back(static_cast<uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }

  std::string digits() const {
    std::string out = std::to_string(limbs_.back());
    for (size_t i = limbs_.size() - 1; i-- > 0;) {
      std::string part = std::to_string(limbs_[i]);
      out.append(9 - part.size(), '0');
      out += part;
    }
    return out;
  }

 private:
  static constexpr uint32_t kBase = 1000000000;
  void trim() {
    while (limbs_.size() > 1 && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<uint32_t> limbs_;
};

// The digits of a value below 2^128, most significant first. Divided by
// 10^19 into 64-bit parts first: a 128-bit division is a library call.
std::string digitsOf(unsigned __int128 v) {
  constexpr uint64_t kPart = 10000000000000000000ull;  // 10^19
  char text[40];
  char* end = text + sizeof text;
  char* p = end;
  while (v > UINT64_MAX) {
    uint64_t part = static_cast<uint64_t>(v % kPart);
    v /= kPart;
    for (int i = 0; i < 19; ++i, part /= 10) *--p = static_cast<char>('0' + part % 10);
  }
  uint64_t rest = static_cast<uint64_t>(v);
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  return std::string(p, end);
}

void dropTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Keeps the first `keep` digits, rounding up when the next one is 5 or more.
Decimal roundAt(Decimal d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) {
    dropTrailingZeros(d);
    return d;
  }
  bool up = keep >= 0 && d.digits[keep] >= '5';
  d.digits.resize(keep < 0 ? 0 : keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // All nines (or nothing kept): the value becomes a power of ten.
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  dropTrailingZeros(d);
  return d;
}

}  // namespace

Decimal exactDecimal(float value) {
  Decimal d;
  uint32_t bits = std::bit_cast<uint32_t>(value);
  d.negative = (bits >> 31) != 0;
  uint32_t field = (bits >> 23) & 0xFF;
  uint32_t mantissa = bits & 0x7FFFFF;
  if (field == 0 && mantissa == 0) return d;
  int exponent2;
  if (field == 0) {
    exponent2 = -149;
  } else {
    mantissa |= 0x800000;
    exponent2 = static_cast<int>(field) - 150;
  }
  // Most values a battle prints fit 128 bits as m x 2^e or m x 5^k (the
  // mantissa has 24 bits): the same exact digits without the long number.
  if (exponent2 >= 0 && exponent2 <= 104) {
    d.digits = digitsOf(static_cast<unsigned __int128>(mantissa) << exponent2);
    d.exponent = static_cast<int>(d.digits.size());
    dropTrailingZeros(d);
    return d;
  }
  if (exponent2 < 0 && exponent2 >= -44) {
    unsigned __int128 n = mantissa;
    for (int i = 0; i < -exponent2; ++i) n *= 5;
    d.digits = digitsOf(n);
    d.exponent = static_cast<int>(d.digits.size()) + exponent2;
    dropTrailingZeros(d);
    return d;
  }
  BigDecimal n(mantissa);
  int shift10 = 0;
  if (exponent2 >= 0) {
    for (int i = 0; i < exponent2; ++i) n.multiply(2);
  } else {
    // m x 2^-k = m x 5^k / 10^k
    for (int i = 0; i < -exponent2; ++i) n.multiply(5);
    shift10 = exponent2;
  }
  d.digits = n.digits();
  d.exponent = static_cast<int>(d.digits.size()) + shift10;
  dropTrailingZeros(d);
  return d;
}

Decimal roundSignificant(Decimal d, int significant) { return roundAt(std::move(d), significant); }

Decimal roundDecimals(Decimal d, int places) {
  if (d.isZero()) return d;
  int keep = d.exponent + places;
  return roundAt(std::move(d), keep);
}

}  // namespace tarnwick
