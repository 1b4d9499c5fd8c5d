// The journal's text format. One record a line, each line "<body> <crc>\n"
// where <crc> is the CRC-32 of <body> as 8 lowercase hex digits: a complete
// line that was altered fails its check, while a line the program was killed
// in the middle of has no "\n" yet. Byte strings (keys, printer paths and
// commands) are hex-encoded, so no byte can break a line or a field.
//
//   tarnwick-journal <version>
//   options <80|40> <HH:MM:SS.hh|-> <file|command> <hex target>
//   printer <file|command> <hex target> <stream offset>
//   key <hex key text>
//   time <HH:MM:SS.hh>
//   opened <size, -1 for a device or pipe> <dev> <ino> <stream offset> <keys taken>
//   delivered <stream offset> <keys taken>
//   undelivered <stream offset> <keys taken>
//   undo                          (Ctrl-Z, taken like a key)
//   redo                          (Ctrl-Y, taken like a key)
//   view                          (Ctrl-O, taken like a key; a journal that
//                                 has none may hold Ctrl-O as a plain key)
//   withdrawn <stream offset> <keys taken>  (taken back to here; a withdrawal line is owed)
//   cut <stream offset> <keys taken>        (taken back to here; the file is owed a cut)
//   withdrawal <bytes taken> <keys taken>   (of the owed withdrawal line)
//   campaign <hex fact>          (of the campaign's keeping; see campaign/campaign_keeper.h)
//   resumed
//   finished
//
// Fields are separated by exactly one blank; numbers are plain decimal.
// <keys taken> is how many keys the program had taken when the record was
// written (keys are journaled ahead of it). Journals of earlier versions
// wrote the delivery records without it (taken to be the keys journaled
// before them), and `opened` without its stream offset, once for each
// destination; they are still read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/clock.h"

namespace tarnwick::journal {

inline constexpr std::string_view kMagic = "tarnwick-journal";

// No line the writer makes is longer (it fails rather than write one): the
// longest are the options and printer records, whose command, hex-encoded,
// is twice the longest argument Linux passes (128 KiB). A reader holds no
// more than this of a line, whatever the file.
inline constexpr size_t kMaxLineLength = size_t{1} << 20;
// A program version, and so the header line, is short.
inline constexpr size_t kMaxVersionLength = 64;
inline constexpr size_t kMaxHeaderLength = kMagic.size() + 1 + kMaxVersionLength + 9;
// More fields than any record has; the last one holds the rest unsplit.
inline constexpr size_t kMaxFields = 8;

// CRC-32 as in zlib and PNG (reflected, polynomial 0xEDB88320).
uint32_t crc32(std::string_view bytes);

// "<body> <crc>\n", ready for a single write.
std::string encodeLine(std::string_view body);
// The body of a complete line (given without its "\n") whose check holds.
std::optional<std::string_view> decodeLine(std::string_view line);

std::string hex(std::string_view bytes);
// Lowercase digits only, as hex() writes them.
std::optional<std::string> unhex(std::string_view digits);

// "HH:MM:SS.hh"; the parser takes nothing else, and only times that exist.
std::string timeText(const TimeOfDay& t);
std::optional<TimeOfDay> parseTime(std::string_view text);
bool isValidTime(const TimeOfDay& t);

// Plain decimal: digits only, no sign, no leading zero, no overflow.
std::optional<uint64_t> parseUnsigned(std::string_view text);

// Splits on single blanks; two blanks in a row give an empty field. At most
// kMaxFields fields, so that a line of blanks costs no more than a record.
std::vector<std::string_view> fields(std::string_view body);

// A key text as the keyboard gives it: one byte, or NUL and a code.
bool isKeyText(std::string_view key);

}  // namespace tarnwick::journal
