// Why a journal cannot be resumed, as the one line the user is shown.
#pragma once

#include <string>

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

}  // namespace tarnwick
