/*
 * Swaps unprintable bytes one for one in a copy, so no line break reaches a message.
 */
#include "journal/shown_text.h"

namespace tarnwick {

std::string printable(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    // Where char is signed, UTF-8 bytes would otherwise compare below 0x20 and be lost.
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  return out;
}

std::string pathLead(const std::string& path) { return "tarnwick: " + printable(path) + ": "; }

std::string excerpt(std::string_view text, size_t limit) {
  std::string out(text.substr(0, limit));
  for (char& c : out) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F) c = '?';
  }
  // Comes on top of the limit: 40 bytes at limit 32 give 35.
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace tarnwick
