// Why a journal cannot be resumed, as the one line the user is shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

struct JournalProblem {
  enum class Kind { NothingToResume, Missing, Unreadable, InUse, OtherVersion, Damaged, Finished };
  Kind kind;
  // For standard error, without "\n": "tarnwick: <path>: <what>", or for
  // NothingToResume "tarnwick: no unfinished battle to resume in <folder>".
  std::string line;
};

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
