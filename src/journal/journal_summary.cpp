#include "journal/journal_summary.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <variant>

#include "journal/journal_reader.h"
#include "journal/journal_folder.h"
#include "journal/journal_lock.h"
#include "journal/set_aside.h"
#include "system/file_descriptor.h"
#include "journal/shown_text.h"

namespace tarnwick {

namespace {

// "YYYYMMDD-HHMMSS-...": the local time the run that wrote it began.
std::optional<std::tm> beganFromName(const std::string& name) {
  std::tm t{};
  int fields[6];
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  size_t pos = 0;
  for (int i = 0; i < 6; ++i) {
    if (i == 3) ++pos;  // the dash between the date and the time
    int value = 0;
    for (int d = 0; d < widths[i]; ++d, ++pos) {
      if (pos >= name.size() || name[pos] < '0' || name[pos] > '9') return std::nullopt;
      value = value * 10 + (name[pos] - '0');
    }
    fields[i] = value;
  }
  t.tm_year = fields[0] - 1900;
  t.tm_mon = fields[1] - 1;
  t.tm_mday = fields[2];
  t.tm_hour = fields[3];
  t.tm_min = fields[4];
  t.tm_sec = fields[5];
  t.tm_isdst = -1;
  return t;
}

}  // namespace

bool holdsABattle(const JournalContents& contents) { return contents.keys.size() > 1; }

// Left out: finished, gone, a run's journal still being created, or one cut
// off at its title.
bool summarizeJournal(const JournalEntry& e, const std::string& version, JournalSummary& s, FileDescriptor* take) {
  using State = JournalSummary::State;
  s.path = e.path;
  s.began = beganFromName(e.name);
  s.lastWrite = e.modified.tv_sec;
  FileDescriptor fd(::open(e.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  struct stat& st = s.seen;
  if (!fd.valid() && errno == ENOENT) return false;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
    s.state = State::Unreadable;
    s.problem = std::strerror(errno);
    return true;
  }
  if (!S_ISREG(st.st_mode)) {
    s.state = State::Unreadable;
    s.problem = "not a regular file";
    return true;
  }
  s.size = st.st_size;
  s.lastWrite = st.st_mtim.tv_sec;
  s.own = isUsersOwnJournal(st);
  s.setAside = isSetAside(e.path, st.st_size);
  bool locked = false;
  if (take && s.own && !s.setAside) {
    // Taken from the moment it is chosen, so that nothing removes or resumes it meanwhile.
    if (lockJournal(fd.get())) {
      locked = true;
      if (!namesFile(e.path, fd.get())) return false;  // removed since it was opened
      // Written since it was first looked at, by a run that has let go.
      if (::fstat(fd.get(), &st) != 0) return false;
      s.size = st.st_size;
      s.lastWrite = st.st_mtim.tv_sec;
    } else if (errno == EWOULDBLOCK) {
      s.inUse = true;
    }
  } else if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) {
    // Only tested: a shared lock clashes only with an exclusive one.
    ::flock(fd.get(), LOCK_UN);
  } else if (errno == EWOULDBLOCK) {
    s.inUse = true;
  }

  // A running program only ever appends whole lines, so one that holds the
  // journal can be read all the same: its last line may be torn, no more.
  JournalReading reading = parseJournalFile(fd.get(), e.path, version);
  if (auto* c = std::get_if<JournalContents>(&reading.result)) {
    if (c->finished) return false;
    if (!holdsABattle(*c)) {
      if (locked) {
        removeHeldJournal(e.path, fd.get());
      } else if (!s.inUse) {
        removeJournalIfUnchanged(e.path, st);
      }
      return false;
    }
    s.contents = std::move(*c);
    if (locked) *take = std::move(fd);
    return true;
  }
  fd.reset();
  const JournalProblem& p = std::get<JournalProblem>(reading.result);
  if (p.kind == JournalProblem::Kind::OtherVersion) {
    if (reading.endsFinished) return false;
    s.state = State::OtherVersion;
  } else if (p.kind == JournalProblem::Kind::Unreadable) {
    s.state = State::Unreadable;
  } else {
    if (reading.headIncomplete && s.inUse) return false;
    s.state = State::Damaged;
  }
  // The reader's line names the path; what follows it says what is wrong.
  const std::string lead = pathLead(e.path);
  s.problem = p.line.rfind(lead, 0) == 0 ? p.line.substr(lead.size()) : p.line;
  return true;
}

bool forEachUnfinishedJournal(const std::string& folder, const std::string& version,
                              const std::function<void(JournalSummary&)>& each) {
  std::vector<JournalEntry> entries;
  if (folder.empty()) return true;
  if (!listJournals(folder, entries)) return errno == ENOENT;
  for (const JournalEntry& e : entries) {
    JournalSummary s;
    if (summarizeJournal(e, version, s)) each(s);
  }
  return true;
}

bool looksOfferable(const JournalEntry& e, const std::string& version) {
  FileDescriptor fd(::open(e.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !isUsersOwnJournal(st) ||
      isSetAside(e.path, st.st_size))
    return false;
  if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) return false;
  ::flock(fd.get(), LOCK_UN);
  if (endsFinished(fd.get(), static_cast<uint64_t>(st.st_size))) return false;
  // Up to the key after the title's: enough to tell a battle.
  JournalReading start = parseJournalStart(fd.get(), e.path, version, 2);
  const auto* c = std::get_if<JournalContents>(&start.result);
  if (c == nullptr || c->finished) return false;
  if (holdsABattle(*c)) return true;
  // Read through, then: a run cut off at its title.
  fd.reset();
  removeJournalIfUnchanged(e.path, st);
  return false;
}

bool isOfferable(const JournalSummary& s) {
  return s.state == JournalSummary::State::Unfinished && s.own && !s.inUse && !s.setAside;
}

}  // namespace tarnwick
