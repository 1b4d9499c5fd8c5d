// The run's journal: a new one, or the one of the battle being resumed, with
// what it fixes for the run (the record's destination, the seeding time,
// the screen width, how much of the record was delivered).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "journal/journal_contents.h"
#include "journal/journal_writer.h"
#include "program/options.h"
#include "system/clock.h"
#include "system/file_descriptor.h"

namespace tarnwick {

// Where the record goes.
struct Destination {
  bool isCommand = false;
  std::string target;
};

struct JournalSetUp {
  // Given before the set-up: the journal the offer at start chose, and its
  // lock, held since it was read.
  std::optional<JournalContents> offered;
  FileDescriptor offeredLock;

  std::unique_ptr<JournalWriter> writer;  // none with --no-journal, or when it cannot be made
  std::optional<JournalContents> resumed;
  Destination destination;
  // On a resume that names a new destination: the one the battle leaves.
  std::optional<Destination> leaving;
  std::optional<TimeOfDay> fixedTime;
  int width = 80;
  uint64_t delivered = 0;
  uint64_t takeover = 0;               // where the record's current destination took it over
  std::optional<std::string> trouble;  // why no journal is kept, for stderr at the end
  std::string refusal;                 // why the battle cannot be resumed, one line for stderr
};

// The destination the options name; a file's path made absolute, so that a
// battle resumed from another directory goes on writing the same file.
Destination destinationOf(const Options& options);

// Sets the journal up for a terminal `width` columns wide. On a resume the
// journal is read and checked before the terminal is touched (unless the
// offer at start already holds it, in `offered`), and its lock is held from
// the moment it is chosen; false when it cannot be resumed, with
// `refusal` saying why. A journal that cannot be made does not stop the
// run: `trouble` says why.
bool setUpJournal(const Options& options, int width, JournalSetUp& journal);

// The battle ended for good: replaying it would only end the same way.
void finishJournal(JournalSetUp& journal);

// After a run that ended well: finished journals beyond the newest few go,
// and unfinished ones left alone for a month; tidying that would only slow
// the start.
void tidyJournals(const Options& options, const JournalSetUp& journal);

// Says on stderr when the battle could not be journaled as it went.
void reportJournal(const JournalSetUp& journal);

}  // namespace tarnwick
