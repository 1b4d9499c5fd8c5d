// Reading a journal back, checking every line, without changing anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "journal/journal_contents.h"
#include "journal/journal_problem.h"
#include "system/file_descriptor.h"

namespace tarnwick {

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
// makes (`recordLimit` kept records) is refused: no file costs more than a
// bounded amount of memory.
JournalReading parseJournal(std::string_view data, const std::string& path, const std::string& version,
                            size_t recordLimit = kMaxKeptRecords);
// The same, reading the journal open on `fd` from its start as a stream;
// Unreadable when a read fails.
JournalReading parseJournalFile(int fd, const std::string& path, const std::string& version,
                                size_t recordLimit = kMaxKeptRecords);

// Reads the journal at `path`: Missing, Unreadable (not a regular file, or
// unreadable), InUse (a running program holds its lock; tested with a shared
// lock that is let go at once), then as parseJournalFile, and Finished for
// a finished one.
JournalReading inspectJournal(const std::string& path, const std::string& version);

// As inspectJournal, but the journal is read under its exclusive lock, and
// an unfinished one is handed over still locked in `held` (open for
// reading; otherwise `held` is left empty): from this moment no other
// program removes or resumes it. InUse when a program holds it, even only to
// read it; Missing when it went between its opening and its lock.
JournalReading takeJournal(const std::string& path, const std::string& version, FileDescriptor& held,
                           size_t recordLimit = kMaxKeptRecords);

// The first records of the journal open on `fd`, up to and with its
// `keys`-th key (or its end): enough to tell a battle from a run cut off at
// its title without reading a long journal through. As parseJournalFile,
// but the contents hold only what was read.
JournalReading parseJournalStart(int fd, const std::string& path, const std::string& version, size_t keys);

// What a journal's first and last lines alone tell: enough to know a
// finished journal of this version without reading it through, however
// long it is. Whether the journal open on `fd` begins with the header of
// `version`; whether its last line is a sound `finished` record (of the
// file open on `fd`, `size` bytes long, or of the bytes given).
bool startsWithHeader(int fd, const std::string& version);
bool endsFinished(int fd, uint64_t size);
bool endsFinished(std::string_view bytes);

// inspectJournal's answer alone.
std::variant<JournalContents, JournalProblem> readJournal(const std::string& path, const std::string& version);

}  // namespace tarnwick
