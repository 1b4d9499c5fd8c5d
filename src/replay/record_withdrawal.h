// The line that tells a device or a command, whose paper cannot be
// unprinted, which record lines are withdrawn; the lines that stand follow it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tarnwick {

// How the battle names one of its record lines (given without its CR LF):
// "" for a line it does not name. The battle hands it in, so that the
// replay never reads the record's text itself.
using RecordLineName = std::function<std::string(std::string_view line)>;

// The line, with its CR LF, that withdraws `withdrawn` (the end of the record
// as printed: whole lines, but perhaps the last, a part of one), naming its
// lines by `nameOf` (may be empty: the lines are then counted) and a part
// that has no name yet by its own words; a CR LF first when the paper's
// last line is not ended. `lastByteUnsure`: a cut left it unknown whether
// the last byte went out; the line is ended first all the same, and a part
// is named by what names it with or without that byte, else by its words.
std::string withdrawalLine(std::string_view withdrawn, const RecordLineName& nameOf, bool lastByteUnsure = false);

}  // namespace tarnwick
