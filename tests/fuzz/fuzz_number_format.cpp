// The number text of any real reads back as the value to 7 significant digits.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numbers/number_format.h"
#include "numbers/real_arithmetic.h"

// Makes a float of the first four bytes, checks the shape of its text, then reads the text back
// and compares magnitudes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  float v;
  std::memcpy(&v, data, 4);
  if (!std::isfinite(v) || !(std::fabs(v) < tarnwick::kRealLimit)) return 0;
  std::string text = tarnwick::numberText(v);
  if (text.size() < 3 || text.size() > 15 || text.back() != ' ') std::abort();
  if (text[0] != (v < 0 ? '-' : ' ')) std::abort();
  double back = std::strtod(text.c_str() + 1, nullptr);
  double want = std::fabs(static_cast<double>(v));
  // Half a unit in the seventh digit weighs most at 1.000000, 5e-7 of the value; zero must come
  // back exactly.
  if (want == 0 ? back != 0 : std::fabs(back - want) > want * 5.1e-7) std::abort();
  return 0;
}
