// Any template and values: the printer gets only the template's literal
// characters, digits, blanks, signs, points, "%", "E" and line ends, and its
// lines never pass 80 characters.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "printer/printer.h"
#include "support/fake_terminal.h"
#include "numbers/real_arithmetic.h"

// Cuts the input into a length byte, a template of at most 79 characters and up to sixteen floats,
// prints them to an in-memory device and then walks the bytes that came out. Input without one
// usable value is passed over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t templateLength = data[0] % 80;
  if (1 + templateLength > size) return 0;
  std::string format(reinterpret_cast<const char*>(data + 1), templateLength);
  for (char& c : format)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '#';
  std::vector<float> values;
  // With a template of 3 the first value is bytes 4 to 7; a tail of under four bytes is dropped.
  for (size_t i = 1 + templateLength; i + 4 <= size && values.size() < 16; i += 4) {
    float v;
    std::memcpy(&v, data + i, 4);
    if (std::isfinite(v) && std::fabs(v) < tarnwick::kRealLimit) values.push_back(v);
  }
  if (values.empty()) return 0;
  tarnwick::testing::BufferPrinterDevice device;
  tarnwick::Printer printer(device);
  printer.writeFormatted(format, values, true);
  int column = 0;
  for (char c : device.bytes) {
    if (c == '\r') {
      column = 0;
      continue;
    }
    // Only a carriage return takes the column back to 0.
    if (c == '\n') continue;
    bool known = format.find(c) != std::string::npos || std::strchr("0123456789 -+.%E", c);
    if (!known) std::abort();
    if (++column > 80) std::abort();
  }
  return 0;
}
