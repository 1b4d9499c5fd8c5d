/*
 * Prints one tab-separated line for each journal in the folder that has this version's header and
 * a finished ending, and that parses. Those checks on the open file come first; only then is the
 * journal read whole and replayed for its sides and exchanges. A journal that fails one is passed
 * over silently.
 */
#include "program/finished_battles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <variant>
#include <vector>

#include "journal/journal_reader.h"
#include "journal/journal_folder.h"
#include "journal/shown_text.h"
#include "journal/journal_reader.h"
#include "program/battle_so_far.h"
#include "program/unfinished_battle.h"
#include "program/version.h"
#include "system/file_descriptor.h"

namespace tarnwick {

int listFinishedBattles(const std::optional<std::string>& given) {
  if (!given) {
    std::fprintf(stderr, "%s\n", kNoJournalFolder);
    return 1;
  }
  const std::string& folder = *given;
  std::vector<JournalEntry> entries;
  if (!listJournals(folder, entries)) {
    // A folder not made yet holds no battles: nothing is printed and the status is 0.
    if (errno == ENOENT) return 0;
    std::fprintf(stderr, "%s%s\n", pathLead(folder).c_str(), std::strerror(errno));
    return 1;
  }
  bool written = true;
  for (const JournalEntry& e : entries) {
    // Only looked at: opened to read, never locked.
    FileDescriptor fd(::open(e.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st;
    // O_NONBLOCK keeps the open from hanging on a FIFO; S_ISREG then drops it.
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!startsWithHeader(fd.get(), kVersion) || !endsFinished(fd.get(), static_cast<uint64_t>(st.st_size))) continue;
    JournalReading reading = parseJournalFile(fd.get(), e.path, kVersion);
    const auto* contents = std::get_if<JournalContents>(&reading.result);
    if (contents == nullptr) continue;
    const BattleSoFar so = replayBattleSoFar(*contents);
    UnfinishedBattle b;
    b.so = so;
    // Tabs between the fields, as in the list of unfinished ones.
    std::string line = printable(e.path) + "\tended " + dateAndTime(e.modified.tv_sec) + "\t" + sideText(b, 1) +
                       " v. " + sideText(b, 2) + "\t" + exchangesText(b) + "\n";
    if (std::fputs(line.c_str(), stdout) < 0) written = false;
  }
  // Output is buffered, so a full disk may show only at the flush.
  return written && std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace tarnwick
