#include "watch/followed_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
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
    std::string folder = std::filesystem::path(path_).parent_path().string();
    ::inotify_add_watch(notify_.get(), folder.empty() ? "." : folder.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  askForNotification();
}

void FollowedFile::askForNotification() {
  asked_ = true;  // failing that, the waits end on their timeouts
  if (!notify_.valid()) return;
  constexpr uint32_t kChanges = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONESHOT;
  // The file this watch reads, through its descriptor: the path may by now
  // name another file, or none.
  const std::string opened = "/proc/self/fd/" + std::to_string(fd_.get());
  journalWatch_ = ::inotify_add_watch(notify_.get(), opened.c_str(), kChanges);
  if (journalWatch_ < 0) journalWatch_ = ::inotify_add_watch(notify_.get(), path_.c_str(), kChanges);
}

void FollowedFile::takeNotifications() {
  // Read to empty the queue and to learn whether the journal's one-shot
  // watch has fired: what changed is found from the file.
  alignas(inotify_event) char events[4096];
  ssize_t n;
  while ((n = ::read(notify_.get(), events, sizeof events)) > 0) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if ((journalWatch_ >= 0 && event->wd == journalWatch_) || (event->mask & IN_Q_OVERFLOW) != 0) {
        journalWatch_ = -1;
        asked_ = false;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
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
    took = took_ = true;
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
    took = took_ = true;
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
// journal before reading what it wrote, and the tick it reads on while the
// journal goes on growing: the program journals a key before it acts on it,
// and a watcher woken at once would share the machine with it while it
// draws its answer. A few milliseconds, far below what a player sees.
constexpr int kTickMilliseconds = 5;
// The ticks without news after which the notification is asked for again:
// a referee's keys come closer than this while typing a name, and several
// watchers do not tick in step.
constexpr int kQuietTicks = 2;

}  // namespace

bool FollowedFile::wait(int other, int milliseconds) {
  const bool grew = took_;
  took_ = false;
  if (!asked_) {
    quietTicks_ = grew ? 0 : quietTicks_ + 1;
    if (quietTicks_ >= kQuietTicks) {
      quietTicks_ = 0;
      askForNotification();
      return false;
    }
  }
  pollfd fds[3] = {{notify_.get(), POLLIN, 0}, {other, POLLIN, 0}, {signalWakeDescriptor(), POLLIN, 0}};
  if (asked_) {
    if (::poll(fds, 3, milliseconds) <= 0) return false;
    if (fds[0].revents != 0) takeNotifications();
    if (other >= 0 && fds[1].revents != 0) return true;
    // A signal, or the folder's news: the caller looks at what stands at the path.
    if (asked_) return false;
  }
  // The journal's watch has fired: the referee's later writes wake no one.
  fds[0].fd = -1;
  const int tick = milliseconds >= 0 ? std::min(milliseconds, kTickMilliseconds) : kTickMilliseconds;
  const bool typed = ::poll(fds, 3, tick) > 0 && other >= 0 && fds[1].revents != 0;
  takeNotifications();
  return typed;
}

bool FollowedFile::held() const { return valid() && flockedForWriting(dev_, ino_); }

std::string lockedName(dev_t dev, ino_t ino) {
  char name[64];
  std::snprintf(name, sizeof name, "%02x:%02x:%lu", major(dev), minor(dev), static_cast<unsigned long>(ino));
  return name;
}

namespace {

// The whole of a file that tells no size (a /proc file); none when it cannot be read.
std::optional<std::string> wholeFile(const char* path) {
  FileDescriptor fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(chunk, static_cast<size_t>(n));
  }
}

// The next field of `line` from `at` on, fields being parted by blanks.
std::string_view nextField(std::string_view line, size_t& at) {
  at = line.find_first_not_of(' ', at);
  if (at == std::string_view::npos) return {};
  const size_t end = std::min(line.find(' ', at), line.size());
  const std::string_view field = line.substr(at, end - at);
  at = end;
  return field;
}

}  // namespace

// Read without streams, which would bring the C++ library's whole locale
// machinery into the program (a third of its code) for this one file.
std::vector<std::string> flockedForWriting() {
  std::vector<std::string> held;
  const std::optional<std::string> locks = wholeFile("/proc/locks");
  if (!locks) return held;  // none known of
  std::string_view rest(*locks);
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->".
    size_t at = 0;
    std::string_view fields[6];
    for (std::string_view& field : fields) field = nextField(line, at);
    if (fields[1] == "FLOCK" && fields[3] == "WRITE") held.emplace_back(fields[5]);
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
