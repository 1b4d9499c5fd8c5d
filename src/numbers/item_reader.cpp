/*
 * Reads one number or one text out of a typed entry. A number's characters are gathered into a
 * mantissa string and an exponent and converted together at the end, while an entry opening with
 * '&' takes a separate integer path. On both paths what follows the number is checked before its
 * size, so a malformed entry is refused even when its number is also too large. Texts are cut
 * straight from the entry.
 */
#include "numbers/item_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numbers/real_arithmetic.h"

namespace tarnwick {

namespace {

bool isSeparatorBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

size_t skipSeparators(std::string_view s, size_t i) {
  while (i < s.size() && isSeparatorBlank(s[i])) ++i;
  return i;
}

bool onlySeparatorsFrom(std::string_view s, size_t i) { return skipSeparators(s, i) == s.size(); }

// 99 is above either base, so the caller's one test stops at a foreign character and at the end of
// the entry alike.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

// Walks the characters of a number; blanks between them do not count.
class NumberScanner {
 public:
  NumberScanner(std::string_view s, size_t from) : s_(s), i_(from) {}
  // Skips spaces only, so a tab or line feed ends the number. Call it before take(): it leaves the
  // position on the character it returned. The end shows as '\0', which no branch accepts.
  char peek() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    return i_ < s_.size() ? s_[i_] : '\0';
  }
  void take() { ++i_; }
  size_t position() const { return i_; }

 private:
  std::string_view s_;
  size_t i_;
};

NumberItem result(NumberItem::Status status, float value = 0) { return NumberItem{status, value}; }

// "&H..." (hex), "&O..." or "&..." (octal): 16 bits, read as signed.
NumberItem readRadixNumber(std::string_view entry, NumberScanner& in) {
  in.take();  // the '&'
  int base = 8;
  char c = in.peek();
  if (c == 'H' || c == 'h') {
    base = 16;
    in.take();
  } else if (c == 'O' || c == 'o') {
    in.take();
  }
  uint32_t value = 0;
  bool tooWide = false;
  while (true) {
    int d = digitValue(in.peek());
    if (d >= base) break;
    in.take();
    // Frozen once past 16 bits, so it cannot wrap; the digits are still taken, so that a bad
    // character after them refuses the entry.
    if (!tooWide) value = value * base + d;
    if (value > 0xFFFF) tooWide = true;
  }
  if (!onlySeparatorsFrom(entry, in.position())) return result(NumberItem::Refused);
  if (tooWide) return result(NumberItem::Overflow);
  // &HFFFF gives 65535 - 65536 = -1.
  int signedValue = value >= 0x8000 ? static_cast<int>(value) - 0x10000 : static_cast<int>(value);
  return result(NumberItem::Ok, static_cast<float>(signedValue));
}

// Decimal exponent of the leading significant digit of mantissa (digits with
// at most one point) times 10^exponent: > 0 for large values, <= 0 for small.
long magnitudeOf(const std::string& mantissa, long exponent) {
  size_t point = mantissa.find('.');
  if (point == std::string::npos) point = mantissa.size();
  for (size_t i = 0; i < mantissa.size(); ++i) {
    if (mantissa[i] == '.' || mantissa[i] == '0') continue;
    // "12.5" gives place 2; "0.05", with its point at index 1 and the 5 at index 3, gives -1.
    long place = i < point ? static_cast<long>(point - i) : -static_cast<long>(i - point - 1);
    return place + exponent;
  }
  return 0;
}

}  // namespace

NumberItem readNumberItem(std::string_view entry) {
  NumberScanner in(entry, skipSeparators(entry, 0));
  if (in.peek() == '&') return readRadixNumber(entry, in);

  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    // The sign is kept aside and applied last, as from_chars takes no leading plus.
    negative = in.peek() == '-';
    in.take();
  }
  std::string mantissa;
  bool point = false, anyDigit = false;
  for (char c = in.peek();; c = in.peek()) {
    if (c >= '0' && c <= '9') {
      anyDigit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    mantissa += c;
    in.take();
  }

  // Saturated well beyond the range of a real, so a long exponent cannot wrap.
  constexpr long kExponentCap = 100000;
  long exponent = 0;
  char c = in.peek();
  // A letter without digits leaves the exponent 0, so "5E" reads as 5.
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    in.take();
    bool negativeExponent = false;
    if (in.peek() == '+' || in.peek() == '-') {
      negativeExponent = in.peek() == '-';
      in.take();
    }
    for (c = in.peek(); c >= '0' && c <= '9'; c = in.peek()) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (c - '0');
      in.take();
    }
    if (negativeExponent) exponent = -exponent;
  } else if (c == '%' || c == '!' || c == '#') {
    in.take();
  }
  if (!onlySeparatorsFrom(entry, in.position())) return result(NumberItem::Refused);
  if (!anyDigit) return result(NumberItem::Ok, 0.0f);

  // One correctly rounded conversion of the whole decimal text; from_chars
  // does not depend on the locale's decimal point.
  std::string text = mantissa;
  // front() and back() rely on the digit check above: the mantissa is not empty here.
  if (text.front() == '.') text.insert(text.begin(), '0');
  if (text.back() == '.') text.push_back('0');
  text += 'e';
  text += std::to_string(exponent);
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  // Too large and too small give the same error: "1E50" has magnitude 51 and overflows, "1E-60"
  // has -59 and becomes 0.
  if (error == std::errc::result_out_of_range) {
    if (magnitudeOf(mantissa, exponent) > 0) return result(NumberItem::Overflow);
    value = 0;
  } else if (error != std::errc()) {
    return result(NumberItem::Refused);  // cannot happen for the text built above
  }
  if (!(std::fabs(value) < kRealLimit)) return result(NumberItem::Overflow);
  // Returning before the sign is applied keeps "-0" from giving a negative zero.
  if (std::fabs(value) < std::numeric_limits<float>::min()) return result(NumberItem::Ok, 0.0f);
  return result(NumberItem::Ok, negative ? -value : value);
}

std::optional<std::string> readTextItem(std::string_view entry) {
  size_t i = skipSeparators(entry, 0);
  // Inside quotes commas and blanks are kept; without a closing quote the text runs to the end of
  // the entry, trailing blanks included.
  if (i < entry.size() && entry[i] == '"') {
    size_t close = entry.find('"', i + 1);
    if (close == std::string_view::npos) return std::string(entry.substr(i + 1));
    if (!onlySeparatorsFrom(entry, close + 1)) return std::nullopt;
    return std::string(entry.substr(i + 1, close - i - 1));
  }
  std::string_view text = entry.substr(i);
  if (text.find(',') != std::string_view::npos) return std::nullopt;  // a second item
  size_t end = text.size();
  while (end > 0 && isSeparatorBlank(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

}  // namespace tarnwick
