// The campaign file's text format, written to be read and mended by hand.
// One fact a line, fields separated by one blank, a side's name last on its
// line with '%', control characters and blanks at its ends written as %XX:
//
//   tarnwick-campaign <version>
//   battle <id> <YYYY-MM-DD> <HH:MM> <seed HH:MM:SS.hh> <exchanges>
//   side <id> <1|2> <code> <start> <left> <name>
//   exchange <id> <n> <open|close> <S1> <P1> <C1> <R1> <S2> <P2> <C2> <R2>
//   end <id> <side that fell, 0 for none>
//   withdrawn <id>
//
// A battle's lines share its id; it stands once its end line is there, and
// until a withdrawn line names it. Lines of two programs may come between
// each other's. Numbers are plain decimals, as exact as a real holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "campaign/campaign_entry.h"

namespace tarnwick::campaign {

inline constexpr std::string_view kMagic = "tarnwick-campaign";
inline constexpr int kVersion = 1;

std::string headerLine();  // each line with its "\n"
std::vector<std::string> entryLines(const CampaignEntry& entry);
std::string withdrawalLine(const std::string& id);

std::string escapeName(std::string_view name);
std::optional<std::string> unescapeName(std::string_view text);
std::string realText(float value);  // shortest text that reads back as the value
// The shortest plain decimal that reads back as the value, as a referee
// types a figure: "100000" where realText may give "1e+05".
std::string plainText(float value);
std::optional<float> parseReal(std::string_view text);

// The id a line is about; empty for a header or a line that names none.
std::optional<std::string_view> lineId(std::string_view line);

}  // namespace tarnwick::campaign
