// Text read from files (paths, versions, names typed into a journal), made
// fit for the one-line messages on standard error and the list of battles.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

// A path or a version read from a file, fit to be shown on one line:
// control characters become '?'.
std::string printable(const std::string& text);

// The start of every message about a file or folder: "tarnwick: <path>: ".
std::string pathLead(const std::string& path);

// Text read from inside a journal, which may be anything: at most its first
// `limit` bytes, "..." when there was more, each byte outside printable
// ASCII shown as '?'.
inline constexpr size_t kExcerptLength = 32;
std::string excerpt(std::string_view text, size_t limit = kExcerptLength);

}  // namespace tarnwick
