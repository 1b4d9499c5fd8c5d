#include "journal/old_journals.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "journal/journal_folder.h"
#include "journal/journal_lock.h"
#include "journal/journal_summary.h"
#include "journal/set_aside.h"

namespace tarnwick {

namespace {

constexpr std::string_view kMarkSuffix = ".set-aside";

// Marks (and marks half written) whose journal is no longer there.
void removeStrayMarks(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stray;
  while (const dirent* d = ::readdir(dir)) {
    std::string name = d->d_name;
    std::string journal = name;
    if (journal.size() > 4 && journal.compare(journal.size() - 4, 4, ".new") == 0) journal.resize(journal.size() - 4);
    if (journal.size() <= kMarkSuffix.size() ||
        journal.compare(journal.size() - kMarkSuffix.size(), kMarkSuffix.size(), kMarkSuffix) != 0)
      continue;
    journal.resize(journal.size() - kMarkSuffix.size());
    struct stat st;
    if (!isJournalFileName(journal) || ::fstatat(::dirfd(dir), journal.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      continue;
    stray.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : stray) ::unlink((folder + "/" + name).c_str());
}

}  // namespace

void removeOldUnfinishedJournals(const std::string& folder, const std::string& version, time_t now, int days) {
  std::vector<JournalEntry> entries;
  if (folder.empty() || !listJournals(folder, entries)) return;
  const time_t cutoff = now - static_cast<time_t>(days) * 24 * 60 * 60;
  for (const JournalEntry& e : entries) {
    // Most are recent: known by their time alone, without being read.
    if (e.modified.tv_sec >= cutoff || setAsideTime(e.path) >= cutoff) continue;
    JournalSummary s;
    if (!summarizeJournal(e, version, s)) continue;
    if (s.state != JournalSummary::State::Unfinished || !s.own || s.inUse || s.lastWrite >= cutoff) continue;
    // Under its lock and only as it was read: a program that has taken it
    // since (to offer or resume it) keeps it.
    removeJournalIfUnchanged(e.path, s.seen);
  }
  removeStrayMarks(folder);
}

}  // namespace tarnwick
