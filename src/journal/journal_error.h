// A journal that cannot be created, reopened or written to at the start of a run.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "journal/journal_problem.h"

namespace tarnwick {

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
