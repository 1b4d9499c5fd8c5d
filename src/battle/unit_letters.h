// Reading single letters of a unitCode: 1 type, 2 order, 3 shield, 4 armour.
#pragma once

#include <cstddef>
#include <string>

namespace tarnwick {

// Letter `position` (1 to 4) as a one-character text; "" when the code is
// shorter, so a short code simply matches no letter.
inline std::string unitLetter(const std::string& code, std::size_t position) {
  if (position < 1 || position > code.size()) return std::string();
  return code.substr(position - 1, 1);
}

// Exact (upper-case) comparison of one letter.
inline bool hasLetter(const std::string& code, std::size_t position, char letter) {
  return position >= 1 && position <= code.size() && code[position - 1] == letter;
}

}  // namespace tarnwick
