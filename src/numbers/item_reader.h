// Reading one item, a number or a text, from a typed entry. Pure functions:
// the line entry decides what to write when an entry is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

struct NumberItem {
  enum Status { Ok, Refused, Overflow };
  Status status = Refused;
  float value = 0;  // meaningful only when status is Ok
};

// A decimal number ([sign] digits [.digits] [E|D [sign] digits | % | ! | #],
// blanks inside ignored) or &H / &O / & followed by hex or octal digits as a
// 16-bit signed value. No digits at all reads as 0. Anything but blanks, tabs
// and line feeds after the number refuses the entry.
NumberItem readNumberItem(std::string_view entry);

// A quoted text (up to the next double quote or the end) or an unquoted one
// (up to the end, trailing blanks removed). nullopt when anything but blanks,
// tabs and line feeds follows the item, a comma included.
std::optional<std::string> readTextItem(std::string_view entry);

}  // namespace tarnwick
