/*
 * Turns record bodies into checksummed lines and back, and converts the fields within them.
 * encodeLine appends the checksum that decodeLine later recomputes and compares; a body that
 * passes can be split by fields and its parts given to parseTime, parseUnsigned or unhex.
 * Malformed input gives nullopt rather than an exception. No state is kept between calls, and the
 * tables are constant.
 */
#include "journal/journal_format.h"

#include <array>
#include <charconv>
#include <string>

namespace tarnwick::journal {

namespace {

constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // One step for each bit of the index, so that crc32 can take a whole byte with one lookup.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();
constexpr char kDigits[] = "0123456789abcdef";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Right for 0 to 99 only: 100 would come out as ":0".
void appendTwoDigits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

uint32_t crc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string encodeLine(std::string_view body) {
  std::string line;
  line.reserve(body.size() + 10);
  line.append(body);
  line += ' ';
  uint32_t crc = crc32(body);
  for (int shift = 28; shift >= 0; shift -= 4) line += kDigits[(crc >> shift) & 0xF];
  line += '\n';
  return line;
}

std::optional<std::string_view> decodeLine(std::string_view line) {
  // The shortest line accepted is a one-byte body, a blank and 8 digits, 10 bytes in all. The
  // blank is looked for from the end because the body may hold blanks of its own.
  if (line.size() < 10 || line[line.size() - 9] != ' ') return std::nullopt;
  std::string_view body = line.substr(0, line.size() - 9);
  uint32_t crc = 0;
  for (char c : line.substr(line.size() - 8)) {
    int v = hexValue(c);
    if (v < 0) return std::nullopt;
    crc = (crc << 4) | static_cast<uint32_t>(v);
  }
  if (crc != crc32(body)) return std::nullopt;
  // A view into `line`, so it lasts only as long as the caller's bytes.
  return body;
}

std::string hex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned, because a negative char shifted right would index before kDigits.
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

std::optional<std::string> unhex(std::string_view digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(digits.size() / 2);
  for (size_t i = 0; i < digits.size(); i += 2) {
    int high = hexValue(digits[i]);
    int low = hexValue(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

bool isValidTime(const TimeOfDay& t) {
  return t.hours >= 0 && t.hours <= 23 && t.minutes >= 0 && t.minutes <= 59 && t.seconds >= 0 && t.seconds <= 59 &&
         t.hundredths >= 0 && t.hundredths <= 99;
}

std::string timeText(const TimeOfDay& t) {
  std::string out;
  out.reserve(11);
  appendTwoDigits(out, t.hours);
  out += ':';
  appendTwoDigits(out, t.minutes);
  out += ':';
  appendTwoDigits(out, t.seconds);
  out += '.';
  appendTwoDigits(out, t.hundredths);
  return out;
}

std::optional<TimeOfDay> parseTime(std::string_view text) {
  // The command line's parser, held to the one form the journal writes.
  if (text.size() != 11 || text[8] != '.') return std::nullopt;
  return parseTimeOfDay(std::string(text).c_str());
}

std::optional<uint64_t> parseUnsigned(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit without an error, so "12x" is caught by the end
  // pointer and 2^64 by the error code.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> fields(std::string_view body) {
  std::vector<std::string_view> out;
  out.reserve(kMaxFields);  // one allocation a line: a journal has tens of thousands
  size_t start = 0;
  for (;;) {
    size_t blank = body.find(' ', start);
    // With seven fields out, the eighth takes the rest, blanks included; an empty body gives one
    // empty field.
    if (blank == std::string_view::npos || out.size() + 1 == kMaxFields) {
      out.push_back(body.substr(start));
      return out;
    }
    out.push_back(body.substr(start, blank - start));
    start = blank + 1;
  }
}

bool isKeyText(std::string_view key) { return key.size() == 1 || (key.size() == 2 && key[0] == '\0'); }

}  // namespace tarnwick::journal
