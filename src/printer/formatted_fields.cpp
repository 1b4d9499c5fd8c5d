// Printer::writeFormatted: numeric fields of "#" (with an optional "." and
// decimal "#"s) filled right-aligned and rounded from the value as held;
// everything else in the template is copied. A value too wide for its field
// is marked with "%" and written wider.
#include <algorithm>
#include <string>

#include "printer/printer.h"
#include "numbers/decimal_expansion.h"

namespace tarnwick {

namespace {

struct Field {
  size_t start = 0;  // index of the first "#"
  size_t end = 0;    // one past the last "#"
  int integers = 0;
  int decimals = 0;
};

// The next field at or after `from`, if any. A "." belongs to a field only
// when a "#" stands on each side of it.
bool findField(std::string_view format, size_t from, Field& field) {
  size_t i = format.find('#', from);
  if (i == std::string_view::npos) return false;
  field.start = i;
  while (i < format.size() && format[i] == '#') ++i;
  field.integers = static_cast<int>(i - field.start);
  field.decimals = 0;
  if (i + 1 < format.size() && format[i] == '.' && format[i + 1] == '#') {
    size_t j = i + 1;
    while (j < format.size() && format[j] == '#') ++j;
    field.decimals = static_cast<int>(j - i - 1);
    i = j;
  }
  field.end = i;
  return true;
}

// The digit of d standing `place` positions before the point (1 = units),
// or after it when place <= 0 (0 = first decimal); zero outside the digits.
char digitAt(const Decimal& d, int place) {
  int index = d.exponent - place;
  if (index < 0 || index >= static_cast<int>(d.digits.size())) return '0';
  return d.digits[index];
}

// The k digits before the point and, when decimals > 0, the point and them.
std::string fixedDigits(const Decimal& d, int k, int decimals) {
  std::string out;
  for (int place = k; place >= 1; --place) out += digitAt(d, place);
  if (decimals > 0) {
    out += '.';
    for (int place = 0; place > -decimals; --place) out += digitAt(d, place);
  }
  return out;
}

// "%", a sign position, the mantissa in the field's own layout, then the
// exponent: for a value far too wide to be shown in full.
std::string exponentialText(const Decimal& exact, int integers, int decimals) {
  int before = integers - 1;
  // A one-position field with no decimals would keep no digit at all.
  if (before + decimals == 0) before = 1;
  Decimal m = roundSignificant(exact, before + decimals);
  int power = m.exponent - before;
  Decimal shifted = m;
  shifted.exponent = before;
  std::string out = "%";
  out += exact.negative ? '-' : ' ';
  out += fixedDigits(shifted, before, decimals);
  out += 'E';
  out += power < 0 ? '-' : '+';
  int magnitude = power < 0 ? -power : power;
  // Never more than 39 for a float; a third digit is kept rather than lost.
  out += std::to_string(magnitude / 10);
  out += static_cast<char>('0' + magnitude % 10);
  return out;
}

std::string fieldText(float value, int integers, int decimals) {
  Decimal exact = exactDecimal(value);
  exact.negative = exact.negative && !exact.isZero();  // -0 is zero
  Decimal rounded = roundDecimals(exact, decimals);
  const int s = exact.negative ? 1 : 0;
  const int k = rounded.isZero() ? 0 : std::max(rounded.exponent, 0);
  const int over = s + k - integers;
  if (over >= 5) return exponentialText(exact, integers, decimals);

  std::string out;
  if (over > 0) {
    out = "%";
  } else {
    int blanks = -over;
    bool leadingZero = k == 0 && blanks > 0;
    if (leadingZero) --blanks;
    out.assign(blanks, ' ');
    if (s) out += '-';
    if (leadingZero) out += '0';
    return out + fixedDigits(rounded, k, decimals);
  }
  if (s) out += '-';
  return out + fixedDigits(rounded, k, decimals);
}

}  // namespace

void Printer::writeFormatted(std::string_view format, std::span<const float> values, bool endLineAfter) {
  size_t pos = 0;
  for (float value : values) {
    if (pos == format.size()) pos = 0;
    Field field;
    if (!findField(format, pos, field)) {
      // No field anywhere: the text is written once and the values dropped,
      // rather than repeating the template forever.
      for (; pos < format.size(); ++pos) send(format[pos]);
      break;
    }
    for (; pos < field.start; ++pos) send(format[pos]);
    for (char c : fieldText(value, field.integers, field.decimals)) send(c);
    pos = field.end;
    Field next;
    size_t stop = findField(format, pos, next) ? next.start : format.size();
    for (; pos < stop; ++pos) send(format[pos]);
  }
  if (endLineAfter) endLine();
}

}  // namespace tarnwick
