// Journal bytes for the fuzz targets: the version a header names, and the
// bytes with every complete line's check sum made to hold, so that what an
// input holds behind the check is reached too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "journal/journal_format.h"

namespace tarnwick::testing {

// The version a header names, so that seeds from any build are this
// build's journals; "" when the input has no header.
inline std::string headerVersion(std::string_view data) {
  const std::string magic = std::string(journal::kMagic) + ' ';
  size_t end = data.substr(0, journal::kMaxHeaderLength + 1).find('\n');
  if (end == std::string_view::npos || data.substr(0, magic.size()) != magic) return "";
  std::optional<std::string_view> body = journal::decodeLine(data.substr(0, end));
  return body && body->size() > magic.size() ? std::string(body->substr(magic.size())) : "";
}

// A line that ends in a blank and eight characters has them replaced, any
// other gets a check sum.
inline std::string sealed(std::string_view data) {
  std::string out;
  size_t pos = 0;
  for (size_t end; (end = data.find('\n', pos)) != std::string_view::npos; pos = end + 1) {
    std::string_view line = data.substr(pos, end - pos);
    if (line.size() >= 9 && line[line.size() - 9] == ' ') line.remove_suffix(9);
    out += journal::encodeLine(line);
  }
  out.append(data.substr(pos));
  return out;
}

}  // namespace tarnwick::testing
