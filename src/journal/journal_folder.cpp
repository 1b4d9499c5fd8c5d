#include "journal/journal_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "journal/journal_reader.h"
#include "journal/journal_problem.h"
#include "journal/journal_lock.h"
#include "system/file_descriptor.h"
#include "journal/shown_text.h"

namespace tarnwick {

namespace {

std::string join(std::string base, const char* rest) {
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base != "/") base += '/';
  return base + rest;
}

// An environment variable that names an absolute path.
const char* absolutePath(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void makeOneFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) {
    // The umask may have taken bits away; the folder is the user's alone either way.
    ::chmod(path.c_str(), 0700);
    return;
  }
  int error = errno;
  // An existing folder may give EEXIST, or EACCES or EROFS from above it.
  if (isDirectory(path)) return;
  if (error == EEXIST) error = ENOTDIR;
  throw JournalError(pathLead(path) + "cannot create the journal folder: " + std::strerror(error));
}

bool digitsAt(const std::string& s, size_t& pos, size_t count) {
  size_t start = pos;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
  return count == 0 ? pos > start : pos - start == count;
}

using Entry = JournalEntry;

}  // namespace

bool listJournals(const std::string& folder, std::vector<Entry>& entries) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* d = ::readdir(dir)) {
    std::string name = d->d_name;
    if (!isJournalFileName(name)) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    entries.push_back(Entry{name, join(folder, name.c_str()), st.st_mtim});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
    if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
    return a.name > b.name;
  });
  return true;
}

namespace {

// A finished journal of this version, known by its first and last lines
// alone: pruning must not read every journal through at every end of a run,
// nor be slowed or stopped by a huge one. With `remove`, one that no running
// program holds is deleted; the shared lock is held until it is gone.
bool looksFinished(const std::string& path, const std::string& version, bool remove = false) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (!startsWithHeader(fd.get(), version) || !endsFinished(fd.get(), static_cast<uint64_t>(st.st_size))) return false;
  if (!remove) return true;
  // Exclusive: a program that holds the journal in any way keeps it.
  return lockJournal(fd.get()) && removeHeldJournal(path, fd.get());
}

}  // namespace

std::optional<std::string> journalFolder(const std::optional<std::string>& dirOption) {
  if (dirOption) return *dirOption;
  if (const char* state = absolutePath("XDG_STATE_HOME")) return join(state, "tarnwick");
  if (const char* home = absolutePath("HOME")) return join(home, ".local/state/tarnwick");
  return std::nullopt;
}

const char* const kNoJournalFolder = "tarnwick: no journal folder: neither XDG_STATE_HOME nor HOME is an absolute path";

void createJournalFolder(const std::optional<std::string>& given) {
  if (!given || given->empty()) throw JournalError(kNoJournalFolder);
  const std::string& folder = *given;
  if (isDirectory(folder)) return;
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    if (folder[slash - 1] != '/') makeOneFolder(folder.substr(0, slash));
  }
  makeOneFolder(folder);
}

std::string journalFileName(const std::tm& t, long pid, unsigned long n) {
  char name[96];
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%ld-%lu.journal", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, pid, n);
  return name;
}

bool isJournalFileName(const std::string& name) {
  size_t pos = 0;
  auto dash = [&] { return pos < name.size() && name[pos++] == '-'; };
  return digitsAt(name, pos, 8) && dash() && digitsAt(name, pos, 6) && dash() && digitsAt(name, pos, 0) && dash() &&
         digitsAt(name, pos, 0) && name.compare(pos, std::string::npos, ".journal") == 0;
}

std::variant<JournalContents, JournalProblem> findJournalToResume(const std::optional<std::string>& given,
                                                                  const std::string& version, FileDescriptor* held) {
  using Kind = JournalProblem::Kind;
  if (!given) {
    return JournalProblem{
        Kind::NothingToResume,
        "tarnwick: no unfinished battle to resume: neither XDG_STATE_HOME nor HOME is an absolute path"};
  }
  const std::string& folder = *given;
  const JournalProblem nothing{Kind::NothingToResume,
                               "tarnwick: no unfinished battle to resume in " + printable(folder)};
  std::vector<Entry> entries;
  if (!listJournals(folder, entries)) {
    if (errno == ENOENT) return nothing;
    return JournalProblem{Kind::Unreadable, pathLead(folder) + std::strerror(errno)};
  }
  for (const Entry& e : entries) {
    FileDescriptor lock;
    JournalReading reading = held ? takeJournal(e.path, version, lock) : inspectJournal(e.path, version);
    if (held && lock.valid()) *held = std::move(lock);
    if (auto* contents = std::get_if<JournalContents>(&reading.result)) return std::move(*contents);
    JournalProblem& p = std::get<JournalProblem>(reading.result);
    switch (p.kind) {
      case Kind::Missing:  // deleted since the listing
      case Kind::Finished: continue;
      case Kind::InUse:
        // The newest battle still runs, perhaps on a connection whose drop
        // the host has not noticed yet: resuming an older one instead would
        // send its record to that battle's printer.
        if (reading.endsFinished) continue;
        return p;
      case Kind::OtherVersion:
        if (reading.endsFinished) continue;
        return p;
      case Kind::Damaged:
        if (reading.headIncomplete) continue;
        return p;
      default: return p;
    }
  }
  return nothing;
}

void pruneFinishedJournals(const std::string& folder, const std::string& version, size_t keep) {
  std::vector<Entry> entries;
  if (!listJournals(folder, entries) || entries.size() <= keep) return;
  size_t kept = 0;
  for (const Entry& e : entries) {
    if (kept < keep) {
      if (looksFinished(e.path, version)) ++kept;
      continue;
    }
    looksFinished(e.path, version, /*remove=*/true);
  }
}

}  // namespace tarnwick
