// The folder that holds the journals: where it is, creating it, finding the
// run to resume, and keeping finished journals from piling up.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "journal/journal_contents.h"
#include "journal/journal_problem.h"
#include "system/file_descriptor.h"

namespace tarnwick {

// dirOption if given, else $XDG_STATE_HOME/tarnwick, else
// $HOME/.local/state/tarnwick; a variable that is unset, empty or not an
// absolute path is passed over. nullopt when neither gives a folder.
std::optional<std::string> journalFolder(const std::optional<std::string>& dirOption);

// The message for a run that finds no folder: "tarnwick: no journal folder: ...".
extern const char* const kNoJournalFolder;

// Creates the folder and any missing parents with mode 0700, whatever the
// umask; folders that exist are left as they are. Throws JournalError, also
// for no folder at all.
void createJournalFolder(const std::optional<std::string>& folder);

// "YYYYMMDD-HHMMSS-<pid>-<n>.journal"
std::string journalFileName(const std::tm& localTime, long pid, unsigned long n);
// Whether a name is one journalFileName makes; nothing else in the folder is ever touched.
bool isJournalFileName(const std::string& name);

struct JournalEntry {
  std::string name;
  std::string path;
  timespec modified;
};
// The regular files in the folder named as journals, most recent first
// (newest modification time, ties by the later name); false (errno set)
// when the folder cannot be read.
bool listJournals(const std::string& folder, std::vector<JournalEntry>& entries);

// The most recent unfinished journal in `folder` (newest modification time,
// ties by the later name), passing over finished ones and ones cut off
// before their first records. NothingToResume when the folder is missing or
// holds no such journal, and the problem of the most recent unfinished one
// when it cannot be resumed: InUse when a running program holds it (older
// battles are not taken in its place), OtherVersion, Damaged, Unreadable.
// Changes nothing. With `held`, the journal found is read under its lock
// and handed over still locked there (see takeJournal).
std::variant<JournalContents, JournalProblem> findJournalToResume(const std::optional<std::string>& folder,
                                                                  const std::string& version,
                                                                  FileDescriptor* held = nullptr);

inline constexpr size_t kFinishedJournalsKept = 20;

// Deletes the finished journals of this version beyond the `keep` most
// recent. Only files named as journals whose first line is this version's
// header and whose last is a sound `finished` record go, and none a running
// program holds (each is locked before it goes); nothing else of them is read. Failures are passed over, as
// pruning is only tidying.
void pruneFinishedJournals(const std::string& folder, const std::string& version, size_t keep = kFinishedJournalsKept);

}  // namespace tarnwick
