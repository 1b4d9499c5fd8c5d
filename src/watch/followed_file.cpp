#include "watch/followed_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "system/signals.h"
#include "watch/journal_follower.h"

namespace tarnwick {

FollowedFile::FollowedFile(std::string path) : path_(std::move(path)) {
  // O_NONBLOCK: a FIFO put in the journal's place must not hang the open.
  FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st;
  if (!fd.valid()) {
    problem_ = errno == ENOENT ? "no such journal" : std::strerror(errno);
    return;
  }
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    problem_ = "not a regular file";
    return;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  owner_ = st.st_uid;
  fd_ = std::move(fd);
  notify_ = FileDescriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (notify_.valid()) {
    ::inotify_add_watch(notify_.get(), path_.c_str(),
                        IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
    std::string folder = std::filesystem::path(path_).parent_path().string();
    ::inotify_add_watch(notify_.get(), folder.empty() ? "." : folder.c_str(), IN_CREATE | IN_MOVED_TO);
  }
}

bool FollowedFile::update(JournalFollower& follower) {
  if (!valid() || follower.stopped()) return false;
  struct stat st;
  if (::fstat(fd_.get(), &st) != 0) {
    follower.stop(std::strerror(errno));
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  bool took = false;
  if (size < offset_) {
    follower.cutBackTo(size);
    offset_ = size;
    took = true;
  }
  char buffer[65536];
  while (offset_ < size && !follower.stopped()) {
    ssize_t n = ::pread(fd_.get(), buffer, sizeof buffer, static_cast<off_t>(offset_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      follower.stop(std::strerror(errno));
      return took;
    }
    if (n == 0) break;
    follower.append(std::string_view(buffer, static_cast<std::size_t>(n)));
    offset_ += static_cast<uint64_t>(n);
    took = true;
  }
  // What stands at the path now, once all of this file is read.
  struct stat now;
  if (::stat(path_.c_str(), &now) != 0) {
    if (!follower.finished()) follower.stop("the journal was removed");
  } else if (now.st_dev != dev_ || now.st_ino != ino_) {
    follower.stop("the journal was replaced by another file");
  }
  return took;
}

namespace {

// How long a watch lets the referee's program go on after it wrote to its
// journal before reading what it wrote: the program journals a key before it
// acts on it, and a watcher woken at once would share the machine with it
// while it draws its answer. A few milliseconds, far below what a player sees.
constexpr int kSettleMilliseconds = 3;

void emptyQueue(int notify) {
  // Read only to empty it: what changed is found from the file.
  char events[4096];
  while (::read(notify, events, sizeof events) > 0) {
  }
}

}  // namespace

bool FollowedFile::wait(int other, int milliseconds) {
  pollfd fds[3] = {{notify_.get(), POLLIN, 0}, {other, POLLIN, 0}, {signalWakeDescriptor(), POLLIN, 0}};
  int n = ::poll(fds, 3, milliseconds);
  if (n <= 0) return false;
  bool typed = other >= 0 && fds[1].revents != 0;
  if (fds[0].revents != 0 && !typed) {
    fds[0].fd = -1;
    if (::poll(fds, 3, kSettleMilliseconds) > 0) typed = other >= 0 && fds[1].revents != 0;
    emptyQueue(notify_.get());
  } else if (fds[0].revents != 0) {
    emptyQueue(notify_.get());
  }
  return typed;
}

bool FollowedFile::held() const { return valid() && flockedForWriting(dev_, ino_); }

std::string lockedName(dev_t dev, ino_t ino) {
  char name[64];
  std::snprintf(name, sizeof name, "%02x:%02x:%lu", major(dev), minor(dev), static_cast<unsigned long>(ino));
  return name;
}

std::vector<std::string> flockedForWriting() {
  std::vector<std::string> held;
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->".
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, file;
    fields >> number >> kind >> mode >> access >> pid >> file;
    if (kind == "FLOCK" && access == "WRITE") held.push_back(file);
  }
  return held;
}

bool flockedForWriting(dev_t dev, ino_t ino) {
  const std::string name = lockedName(dev, ino);
  for (const std::string& file : flockedForWriting())
    if (file == name) return true;
  return false;
}

}  // namespace tarnwick
