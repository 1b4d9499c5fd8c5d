// Any entry either reads as one real within the range a real may hold, or
// is refused; nothing else can happen.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "numbers/item_reader.h"
#include "numbers/real_arithmetic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view entry(reinterpret_cast<const char*>(data), size);
  tarnwick::NumberItem item = tarnwick::readNumberItem(entry);
  if (item.status == tarnwick::NumberItem::Ok) {
    float v = item.value;
    if (!std::isfinite(v) || !(std::fabs(v) < tarnwick::kRealLimit)) std::abort();
    if (v != 0 && std::fabs(v) < 1.17549435e-38f) std::abort();  // too small reads as 0
  }
  return 0;
}
