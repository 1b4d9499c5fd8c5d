// The line that tells a device or a command, whose paper cannot be
// unprinted, which record lines are withdrawn; the lines that stand follow it.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The line, with its CR LF, that withdraws `withdrawn` (the end of the record
// as printed: whole lines, but perhaps the last); a CR LF first when the
// paper's last line is not ended.
std::string withdrawalLine(std::string_view withdrawn);

}  // namespace tarnwick
