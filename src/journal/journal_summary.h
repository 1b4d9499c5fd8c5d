// The unfinished journals of a folder, as `--list` and the offer at start
// show them: one pass over each journal, nothing changed.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_contents.h"

namespace tarnwick {

struct JournalSummary {
  enum class State { Unfinished, Damaged, OtherVersion, Unreadable };
  State state = State::Unfinished;
  std::string path;
  std::string problem;   // all but Unfinished: the one line saying what is wrong
  std::optional<std::tm> began;  // local time, from the journal's name
  time_t lastWrite = 0;  // the journal's modification time: when its last key came
  off_t size = 0;
  bool inUse = false;    // a running program holds it
  bool setAside = false;
  bool own = false;      // the user's own, writable by the user alone
  std::optional<JournalContents> contents;  // Unfinished only
};

// The journals of this version (and of other versions, with their problem)
// in `folder` that are not finished, most recent first. A journal being
// created, not yet past its first records, is left out unless it is
// damaged beyond that. False (errno set) when the folder cannot be read; a
// missing folder has none.
bool summarizeUnfinishedJournals(const std::string& folder, const std::string& version,
                                 std::vector<JournalSummary>& out);

struct JournalEntry;
// One journal of the folder's listing; false when it is to be left out as
// summarizeUnfinishedJournals leaves it out.
bool summarizeJournal(const JournalEntry& entry, const std::string& version, JournalSummary& out);

// Whether it may be offered at start: sound, the user's own, not in use
// and not set aside.
bool isOfferable(const JournalSummary& s);

}  // namespace tarnwick
