/*
 * Stores a decision as a one-line decimal file next to the journal, with no state in memory.
 * setAside writes the line, isSetAside parses it back and compares it with the size its caller
 * passes, and setAsideTime reads only the file's timestamp. Marking again replaces the earlier
 * mark through the rename.
 */
#include "journal/set_aside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "journal/journal_format.h"
#include "system/file_descriptor.h"

namespace tarnwick {

std::string setAsideMarkPath(const std::string& journalPath) { return journalPath + ".set-aside"; }

bool setAside(const std::string& journalPath, off_t size) {
  // Written beside the journal and renamed into place, so a mark is either
  // whole or absent; O_NOFOLLOW|O_EXCL keep a planted link from redirecting it.
  const std::string mark = setAsideMarkPath(journalPath);
  // A leftover from an interrupted attempt would make O_EXCL fail, so it is unlinked first.
  const std::string partial = mark + ".new";
  ::unlink(partial.c_str());
  FileDescriptor fd(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return false;
  const std::string text = std::to_string(static_cast<long long>(size)) + "\n";
  ssize_t n;
  do n = ::write(fd.get(), text.data(), text.size());
  while (n < 0 && errno == EINTR);
  // A short write counts as failure, since truncated digits would name another size.
  bool whole = n == static_cast<ssize_t>(text.size());
  fd.reset();
  if (!whole || ::rename(partial.c_str(), mark.c_str()) != 0) {
    ::unlink(partial.c_str());
    return false;
  }
  return true;
}

bool isSetAside(const std::string& journalPath, off_t size) {
  FileDescriptor fd(::open(setAsideMarkPath(journalPath).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Room for the 20 digits of the largest uint64_t and the newline.
  char buffer[24];
  ssize_t n = ::pread(fd.get(), buffer, sizeof buffer, 0);
  // Also covers a failed read (-1) and a lone newline.
  if (n < 2 || buffer[n - 1] != '\n') return false;
  std::optional<uint64_t> marked = journal::parseUnsigned(std::string_view(buffer, static_cast<size_t>(n - 1)));
  return marked && size >= 0 && *marked == static_cast<uint64_t>(size);
}

// The size is not compared, so even an outdated mark yields its time.
time_t setAsideTime(const std::string& journalPath) {
  struct stat st;
  if (::lstat(setAsideMarkPath(journalPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return st.st_mtim.tv_sec;
}

void clearSetAside(const std::string& journalPath) { ::unlink(setAsideMarkPath(journalPath).c_str()); }

}  // namespace tarnwick
