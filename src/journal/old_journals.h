// Unfinished journals do not pile up unseen: those nobody has gone back to
// for a month go, at the end of a run that ended well.
#pragma once

#include <ctime>
#include <string>

namespace tarnwick {

inline constexpr int kUnfinishedJournalDays = 30;

// Deletes the sound unfinished journals of this version, set aside or not,
// that are the user's own, held by no running program, and neither written
// nor set aside in the `days` days before `now`, with their set-aside marks;
// and marks whose journal is gone. Damaged journals and those of other
// versions are left for the user. Failures are passed over: this is tidying.
void removeOldUnfinishedJournals(const std::string& folder, const std::string& version, time_t now,
                                 int days = kUnfinishedJournalDays);

}  // namespace tarnwick
