#include "journal/journal_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "journal/set_aside.h"
#include "system/file_descriptor.h"

namespace tarnwick {

bool lockJournal(int fd) {
  constexpr int kAttempts = 50;
  for (int attempt = 1;; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
    // Held exclusively: by a running battle or a start that chose it.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) return false;
    ::flock(fd, LOCK_UN);
    // Only readers, each testing the lock for a moment.
    if (attempt == kAttempts) {
      errno = EWOULDBLOCK;
      return false;
    }
    const timespec pause{0, 1'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

bool namesFile(const std::string& path, int fd) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool removeHeldJournal(const std::string& path, int fd) {
  if (!namesFile(path, fd) || ::unlink(path.c_str()) != 0) return false;
  clearSetAside(path);
  return true;
}

bool removeJournalIfUnchanged(const std::string& path, const struct stat& seen) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  struct stat now;
  // Exclusive: a program that holds the journal in any way keeps it.
  if (!fd.valid() || !lockJournal(fd.get()) || ::fstat(fd.get(), &now) != 0) return false;
  if (now.st_dev != seen.st_dev || now.st_ino != seen.st_ino || now.st_size != seen.st_size ||
      now.st_mtim.tv_sec != seen.st_mtim.tv_sec || now.st_mtim.tv_nsec != seen.st_mtim.tv_nsec)
    return false;
  return removeHeldJournal(path, fd.get());
}

}  // namespace tarnwick
