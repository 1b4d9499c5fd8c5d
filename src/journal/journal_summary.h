// The unfinished journals of a folder, as `--list` and the offer at start
// show them: one pass over each journal, one journal at a time, so that
// neither the time nor the memory a start takes grows with what the others
// hold. A run cut off at its title holds no battle: it is neither listed nor
// offered, and its journal goes once no program holds it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_contents.h"
#include "system/file_descriptor.h"

namespace tarnwick {

struct JournalSummary {
  enum class State { Unfinished, Damaged, OtherVersion, Unreadable };
  State state = State::Unfinished;
  std::string path;
  std::string problem;           // all but Unfinished: the one line saying what is wrong
  std::optional<std::tm> began;  // local time, from the journal's name
  time_t lastWrite = 0;          // the journal's modification time: when its last key came
  off_t size = 0;
  bool inUse = false;  // a running program holds it
  bool setAside = false;
  bool own = false;                         // the user's own, writable by the user alone
  struct stat seen {};                      // the file as it was read
  std::optional<JournalContents> contents;  // Unfinished only
};

// Whether a journal's keys go beyond the key that leaves the title: a run
// cut off before anything was answered holds nothing to resume.
bool holdsABattle(const JournalContents& contents);

// Calls `each` with the journals of this version (and of other versions,
// with their problem) in `folder` that are not finished, most recent first,
// one at a time. A journal being created, not yet past its first records,
// is left out unless it is damaged beyond that; so is one that holds no
// battle, which goes when no program holds it. False (errno set) when the
// folder cannot be read; a missing folder has none.
bool forEachUnfinishedJournal(const std::string& folder, const std::string& version,
                              const std::function<void(JournalSummary&)>& each);

struct JournalEntry;
// One journal of the folder's listing; false when it is to be left out as
// forEachUnfinishedJournal leaves it out. With `take`, a journal of the
// user's own that is not set aside is read under its exclusive lock, which
// `take` then holds when the journal is sound and unfinished (see
// takeJournal); it is in use when the lock cannot be had.
bool summarizeJournal(const JournalEntry& entry, const std::string& version, JournalSummary& out,
                      FileDescriptor* take = nullptr);

// Whether the journal would be offered, told from its ends, its first keys,
// its lock and its mark alone, without reading it through: for counting the
// others cheaply. One damaged in its middle counts too; one that holds no
// battle goes, as forEachUnfinishedJournal has it go.
bool looksOfferable(const JournalEntry& entry, const std::string& version);
// Whether it may be offered at start: sound, the user's own, not in use
// and not set aside.
bool isOfferable(const JournalSummary& s);

}  // namespace tarnwick
