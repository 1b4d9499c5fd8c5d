#pragma once

#include <string>
#include <string_view>

namespace tarnwick {
struct Battle;

// How a record line is named where it is withdrawn on paper: an exchange by
// its number field ("[ 3]"), a defeat by its own words, the heading as such;
// "" for a line that is part of another (the second line of an exchange too
// wide for one, from the 100th on) or not the record's. `line` is without
// its CR LF.
std::string recordLineName(std::string_view line);

void printRecordHeading(Battle& b);
void printExchangeRecord(Battle& b);
void printDefeatLine(Battle& b, int side);
}  // namespace tarnwick
