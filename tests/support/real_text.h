// A real as the shortest text that reads back as the same real: short and
// exact in the printed parameters that name the test cases (0.1 stays "0.1",
// and 9999999.5 and 1E+07 stay apart).
#pragma once

#include <charconv>
#include <string>

namespace tarnwick::testing {

inline std::string realText(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace tarnwick::testing
