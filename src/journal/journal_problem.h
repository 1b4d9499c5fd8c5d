// Why a journal cannot be used: as a result, the one line the user is shown
// and its kind (JournalProblem); as an exception, when a journal cannot be
// created, reopened or written to at the start of a run (JournalError).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace tarnwick {

struct JournalProblem {
  enum class Kind { NothingToResume, Missing, Unreadable, InUse, OtherVersion, Damaged, Finished };
  Kind kind;
  // For standard error, without "\n": "tarnwick: <path>: <what>", or for
  // NothingToResume "tarnwick: no unfinished battle to resume in <folder>".
  std::string line;
};

class JournalError : public std::runtime_error {
 public:
  // `line` is one line naming the path and the cause, "tarnwick: <path>: ...".
  explicit JournalError(const std::string& line, std::optional<JournalProblem::Kind> kind = std::nullopt)
      : std::runtime_error(line), kind_(kind) {}
  // Set when reopening meets a bad journal (InUse above all), so it can be
  // reported as readJournal would.
  const std::optional<JournalProblem::Kind>& kind() const { return kind_; }

 private:
  std::optional<JournalProblem::Kind> kind_;
};

}  // namespace tarnwick
