// Reading a journal back, checking every line, without changing anything.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "journal/journal_contents.h"
#include "journal/journal_problem.h"

namespace tarnwick {

// Keys, times and printer records kept for the replay: far more than any
// battle is typed (days of keys without a pause), so that what a journal
// costs in memory has a bound too.
inline constexpr size_t kMaxKeptRecords = size_t{1} << 22;

// How a journal reads, with two facts the search of the folder needs to pass
// over journals that hold no battle to resume.
struct JournalReading {
  std::variant<JournalContents, JournalProblem> result;
  // Damaged only: every complete line is sound but the header, options and
  // first printer line are not all there (a run being created, or killed at once).
  bool headIncomplete = false;
  // OtherVersion and InUse only: its last line is a sound `finished` record.
  bool endsFinished = false;
};

// Parses a journal's bytes, read from `path` (named in the problem's line).
// Gives Damaged, OtherVersion, or the contents, which may be finished. A last
// line without "\n" is a torn tail: ignored, with tornTail set. The header
// is checked before any other line, each line is bounded before it is
// looked into, and a journal that would keep more records than any battle
// makes is refused: no file costs more than a bounded amount of memory.
JournalReading parseJournal(std::string_view data, const std::string& path, const std::string& version);
// The same, reading the journal open on `fd` from its start as a stream;
// Unreadable when a read fails.
JournalReading parseJournalFile(int fd, const std::string& path, const std::string& version);

// Reads the journal at `path`: Missing, Unreadable (not a regular file, or
// unreadable), InUse (a running program holds its lock; tested with a shared
// lock that is let go at once), then as parseJournalFile, and Finished for
// a finished one.
JournalReading inspectJournal(const std::string& path, const std::string& version);

// What JournalContents::seen holds of a file.
JournalContents::FileSeen fileSeen(const struct stat& st);

// inspectJournal's answer alone.
std::variant<JournalContents, JournalProblem> readJournal(const std::string& path, const std::string& version);

}  // namespace tarnwick
